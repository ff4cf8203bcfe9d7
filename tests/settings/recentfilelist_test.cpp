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
    QStringList storedList() { return makeList()->Items(); }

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

struct MergeCase {
    const char* name;
    QStringList first;  // what the first instance opened, oldest first; it closes first
    QStringList last;   // the same for the instance that closes last
    QStringList stored; // newest first
};

class RecentFilesMerge : public RecentFilesTest, public ::testing::WithParamInterface<MergeCase> {};

// Two instances started on one list: the one that closes last adds its
// documents to what the other stored, its own first, instead of replacing it.
TEST_P(RecentFilesMerge, TheLastToCloseAddsItsDocumentsToTheStoredOnes)
{
    const MergeCase& c = GetParam();
    {
        auto before = makeList();
        before->AddItem(QStringLiteral("/before.tkr"));
    }
    auto last = makeList(); // started, and read the list, before the other closed
    const std::string first = inChild(
        [&] {
            auto list = makeList();
            for (const QString& path : c.first)
                list->AddItem(path);
            list.reset();
            return std::string();
        },
        false);
    ASSERT_EQ(first, "");
    for (const QString& path : c.last)
        last->AddItem(path);
    last.reset();
    EXPECT_EQ(storedList(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecentFilesMerge,
    ::testing::Values(
        MergeCase{"both kept", {"/a1.tkr"}, {"/b1.tkr", "/b2.tkr"}, {"/b2.tkr", "/b1.tkr", "/before.tkr", "/a1.tkr"}},
        MergeCase{"the last one's first up to five",
                  {"/a1.tkr", "/a2.tkr", "/a3.tkr"},
                  {"/b1.tkr", "/b2.tkr", "/b3.tkr"},
                  {"/b3.tkr", "/b2.tkr", "/b1.tkr", "/before.tkr", "/a3.tkr"}},
        MergeCase{"one document once, as the last one wrote it",
                  {"/Shared.tkr", "/a1.tkr"},
                  {"/shared.tkr"},
                  {"/shared.tkr", "/before.tkr", "/a1.tkr"}},
        MergeCase{"the last one opened nothing", {"/a1.tkr"}, {}, {"/before.tkr", "/a1.tkr"}}),
    [](const auto& row) {
        std::string name = row.param.name;
        for (char& ch : name)
            if (ch == ' ' || ch == '\'' || ch == ',')
                ch = '_';
        return name;
    });

} // namespace
