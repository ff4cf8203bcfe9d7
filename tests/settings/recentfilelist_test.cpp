// The recent-file list as it is stored: one replace of the hive, never half a list.
#include "TestFiles.h"
#include "settings/RecentFileList.h"
#include "storage/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kKey = QStringLiteral("Software\\Quarvel Works\\Tickora_Manager");

class RecentFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        hivePath = dir.filePath(QStringLiteral("registry.reg"));
        Hive::setCurrentFile(hivePath);
    }
    void TearDown() override { Hive::setCurrentFile(QString()); }

    // A list that stores itself under kKey\Form1_MRU when it goes.
    std::unique_ptr<RecentFileList> makeList()
    {
        auto list = std::make_unique<RecentFileList>();
        list->setAutoSaveName(kKey);
        list->setAutoSaveKey(QStringLiteral("Form1_MRU"));
        return list;
    }
    QStringList storedList()
    {
        return makeList()->Items();
    }

    QTemporaryDir dir;
    QString hivePath;
};

TEST_F(RecentFilesTest, StoringTheListReplacesTheHiveOnce)
{
    Registry().Open(kKey); // the hive exists, as after the window's settings
    {
        auto list = makeList();
        for (int i = 0; i < 5; ++i)
            list->AddItem(QStringLiteral("/home/x/list%1.tkr").arg(i));
        EXPECT_EQ(countReplaces(dir.path(), QStringLiteral("registry.reg"), [&] { list.reset(); }), 1);
    }
    EXPECT_EQ(storedList(), (QStringList{"/home/x/list4.tkr", "/home/x/list3.tkr", "/home/x/list2.tkr",
                                         "/home/x/list1.tkr", "/home/x/list0.tkr"}));
}

TEST_F(RecentFilesTest, FullDiskKeepsTheWholeOldList)
{
    const QStringList old{"/a.tkr", "/b.tkr", "/c.tkr", "/d.tkr", "/e.tkr"};
    {
        auto list = makeList();
        for (auto it = old.rbegin(); it != old.rend(); ++it)
            list->AddItem(*it);
    }
    const QByteArray before = readBytes(hivePath);
    ASSERT_EQ(storedList(), old);

    // The new list is longer than the disk has room for; erasing the old one first would fit.
    QStringList diagnostics;
    Registry::setDiagnosticSink([&](const QString& m) { diagnostics << m; });
    const std::string result = onFullDisk(before.size() + 40, [&] {
        auto list = makeList();
        for (int i = 0; i < 5; ++i)
            list->AddItem(QStringLiteral("/home/someone/a rather longer folder/list%1.tkr").arg(i));
        list.reset();
        return diagnostics.join(" / ").toStdString();
    });
    Registry::setDiagnosticSink(nullptr);
    EXPECT_EQ(result, "Recent files not stored: Cannot write " + hivePath.toStdString() + ": File too large");
    EXPECT_EQ(readBytes(hivePath), before);
    EXPECT_EQ(storedList(), old);
}

} // namespace
