// The merge of a sync tool's conflict copy, worked out on another thread:
// from the version the copy and the list both came from, the base left as
// it was, what comes back fitting the document as it is then; a copy that
// cannot be read is told, and nothing comes back once dropped. Also the
// look beside the file for our last write set aside as a copy.
#include "ShownItems.h"
#include "TestFiles.h"
#include "document/CopyMerge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

using testsupport::shown;

QStringList shown(const std::vector<DocumentLine>& lines)
{
    QStringList out;
    for (const DocumentLine& l : lines)
        out << (l.checked ? QStringLiteral("[x] ") : QString()) + l.caption;
    return out;
}

class CopyMergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath("list.tkr");
        copy = dir.filePath("list.sync-conflict-20270103-101502-ABCDEF1.tkr");
        QObject::connect(&merge, &CopyMerge::ready,
                         [this](const std::shared_ptr<const CopyMerge::Ready>& r) { got.push_back(r); });
        QObject::connect(&merge, &CopyMerge::failed,
                         [this](const QString& path, const FileStamp&, const QString&) { failed << path; });
        QObject::connect(&merge, &CopyMerge::setAside,
                         [this](const QString&, const std::shared_ptr<const std::vector<DocumentLine>>& from) {
                             aside.push_back(from ? std::optional(shown(*from)) : std::nullopt);
                         });
    }
    // The laptop ticks Bread and saves.
    void tickedAndSaved()
    {
        writeBytes(file, "0Bread\r\n0Milk\r\n");
        doc.load(file);
        doc.items()->Item(0)->setChecked(true);
        ASSERT_TRUE(doc.save({}));
    }
    template <class Done>
    bool waitFor(Done done)
    {
        const QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    QTemporaryDir dir;
    QString file, copy;
    ChecklistDocument doc;
    CopyMerge merge{doc};
    std::vector<std::shared_ptr<const CopyMerge::Ready>> got;
    QStringList failed;
    std::vector<std::optional<QStringList>> aside;
};

// The flow: the desktop's file read in after the laptop's save, the
// laptop's version then arrives as the copy. Its tick comes in, Eggs stays,
// and the base is still the file.
TEST_F(CopyMergeTest, MergesFromTheVersionBothCameFromAndKeepsTheBase)
{
    tickedAndSaved();
    writeBytes(file, "0Bread\r\n0Eggs\r\n0Milk\r\n");
    doc.load(file);
    writeBytes(copy, "1Bread\r\n0Milk\r\n");
    merge.start(copy);
    EXPECT_TRUE(merge.isRunning());
    ASSERT_TRUE(waitFor([&] { return !got.empty(); }));
    EXPECT_FALSE(merge.isRunning());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->path, copy);
    EXPECT_EQ(got[0]->before, FileStamp::of(copy));
    EXPECT_EQ(got[0]->account.ticked, 1);
    EXPECT_EQ(got[0]->account.added + got[0]->account.removed, 0) << "Eggs neither removed nor added";
    merge.apply(*got[0]);
    doc.putInOrder();
    EXPECT_EQ(shown(doc), (QStringList{"[x] Bread", "Eggs", "Milk"}));
    EXPECT_EQ(shown(doc.mergeSnapshot()->base->lines()), (QStringList{"Bread", "Eggs", "Milk"}));
    EXPECT_EQ(doc.history().undoText(), QCoreApplication::translate("ItemHistory", "Merge"));
}

// Ours changes before the merge comes back: it is worked out again for the
// items as they are then.
TEST_F(CopyMergeTest, ItemsChangedMeanwhileAreMergedAsTheyAreThen)
{
    writeBytes(file, "0Bread\r\n0Milk\r\n");
    doc.load(file);
    writeBytes(copy, "0Bread\r\n0Milk\r\n0Tea\r\n");
    merge.start(copy);
    doc.insertItem("Rice");
    doc.endNaming();
    ASSERT_TRUE(waitFor([&] { return !got.empty(); }));
    ASSERT_TRUE(doc.isAt(*got.back()->snapshot));
    merge.apply(*got.back());
    doc.putInOrder();
    EXPECT_EQ(shown(doc), (QStringList{"Bread", "Milk", "Rice", "Tea"}));
}

TEST_F(CopyMergeTest, AnUnreadableCopyIsToldAndADroppedOneComesToNothing)
{
    writeBytes(file, "0Bread\r\n");
    doc.load(file);
    merge.start(copy); // gone before it was read

    ASSERT_TRUE(waitFor([&] { return !failed.isEmpty(); }));
    EXPECT_EQ(failed, QStringList{copy});

    writeBytes(copy, "0Tea\r\n");
    merge.start(copy);
    merge.cancel();
    EXPECT_FALSE(merge.isRunning());
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(shown(doc), QStringList{"Bread"});
}

// Our last write set aside as the copy tells the version the file now
// there came from; a copy of something else, or a write no longer the
// base, tells nothing.
TEST_F(CopyMergeTest, TheLastWriteSetAsideTellsWhereTheFileCameFrom)
{
    tickedAndSaved();
    writeBytes(dir.filePath("list (conflicted copy 2027-01-03 101502).tkr"), "0Tea\r\n");
    ASSERT_TRUE(QFile::rename(file, copy));
    writeBytes(file, "0Bread\r\n0Eggs\r\n0Milk\r\n");
    merge.findSetAside(file);
    ASSERT_TRUE(waitFor([&] { return !aside.empty(); }));
    EXPECT_EQ(aside.back(), (QStringList{"Bread", "Milk"}));

    doc.load(file);
    merge.findSetAside(file);
    ASSERT_TRUE(waitFor([&] { return aside.size() == 2; }));
    EXPECT_EQ(aside.back(), std::nullopt) << "read since";
}

} // namespace
