// Every input kept in the fuzz corpus (seeds and the inputs that once broke
// a reader), replayed through the fuzz targets' checks in the ordinary build.
#include "FuzzChecks.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Replays stored files through check functions that return an empty string when the input passes
// and a message otherwise. Each row pairs a check with a corpus folder; the single parameterised
// test reads that folder in name order and hands the bytes of each file to the check. A folder can
// serve several checks: "lines" feeds three rows and "settings" two.
struct Target {
    const char* name;
    const char* folder;
    std::function<std::string(const QByteArray&)> check;
};

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, EveryKeptInputPasses)
{
    const QDir folder(QStringLiteral(TICKORA_FUZZ_CORPUS "/") + QLatin1String(GetParam().folder));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    // A wrong or missing folder also lists no files, and the loop below would then pass without
    // having checked anything.
    ASSERT_FALSE(names.isEmpty()) << folder.path().toStdString();
    for (const QString& name : names) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        // A failed check is recorded and the loop goes on, so one run names every failing file of
        // the row; a file that cannot be opened ends the row.
        EXPECT_EQ(GetParam().check(f.readAll()), "") << name.toStdString();
    }
}

// The row name becomes the end of the test's name, as in
// Targets/FuzzCorpus.EveryKeptInputPasses/settings_as_hive. It must therefore be unique and hold
// only letters, digits and underscores, while the folder may repeat.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus,
                         ::testing::Values(Target{"lines", "lines", fuzzchecks::checkLineReader},
                                           Target{"import", "lines", fuzzchecks::checkImportReader},
                                           Target{"document", "document", fuzzchecks::checkDocumentReader},
                                           Target{"hive", "hive", fuzzchecks::checkHiveParser},
                                           Target{"merge", "merge", fuzzchecks::checkMerge},
                                           Target{"commandline", "commandline", fuzzchecks::checkCommandLine},
                                           Target{"recoverykey", "recoverykey", fuzzchecks::checkRecoveryKey},
                                           Target{"recoveryfile", "recoveryfile", fuzzchecks::checkRecoveryFile},
                                           Target{"fontrecord", "fontrecord", fuzzchecks::checkFontRecord},
                                           Target{"settings", "settings", fuzzchecks::checkSettingsValues},
                                           Target{"settings_as_hive", "settings", fuzzchecks::checkHiveParser},
                                           Target{"tasks", "tasks", fuzzchecks::checkTaskLines},
                                           Target{"tasks_of_lines", "lines", fuzzchecks::checkTaskLines}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
