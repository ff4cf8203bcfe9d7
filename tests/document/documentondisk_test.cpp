// Whether the document's file is still what we read or wrote, and that the
// content is hashed only when a stat cannot tell.
#include "TestFiles.h"
#include "document/DocumentOnDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const FileStamp kKnown{true, 10, 1000, 7, 1};

FileStamp with(FileStamp s, auto change)
{
    change(s);
    return s;
}

struct Case {
    const char* name;
    FileStamp now;
    const char* knownHash; // "" when the content we hold matches no known file
    const char* hashNow;   // what hashing the file gives now ("" unreadable)
    DiskState expected;
    int hashes; // times the file is read
};

const Case kCases[] = {
    {"SameStampUnchangedUnread", kKnown, "A", "B", DiskState::Unchanged, 0},
    {"MissingIsGone", FileStamp{}, "A", "A", DiskState::Gone, 0},
    {"OtherSizeChangedUnread", with(kKnown, [](FileStamp& s) { s.size = 11; }), "A", "A", DiskState::Changed, 0},
    {"NewTimeSameContentUnchanged", with(kKnown, [](FileStamp& s) { s.modifiedNs = 2000; }), "A", "A",
     DiskState::Unchanged, 1},
    {"NewTimeOtherContentChanged", with(kKnown, [](FileStamp& s) { s.modifiedNs = 2000; }), "A", "B",
     DiskState::Changed, 1},
    {"ReplacedByRenameSameContentUnchanged", with(kKnown, [](FileStamp& s) { s.inode = 8; }), "A", "A",
     DiskState::Unchanged, 1},
    {"ReplacedByRenameOtherContentChanged", with(kKnown, [](FileStamp& s) { s.inode = 8; }), "A", "B",
     DiskState::Changed, 1},
    {"UnreadableNowChanged", with(kKnown, [](FileStamp& s) { s.modifiedNs = 2000; }), "A", "", DiskState::Changed, 1},
    {"UnknownContentNewStampChangedUnread", with(kKnown, [](FileStamp& s) { s.modifiedNs = 2000; }), "", "",
     DiskState::Changed, 0},
    {"UnknownContentSameStampUnchanged", kKnown, "", "", DiskState::Unchanged, 0},
};

class Compare : public ::testing::TestWithParam<Case> {};

TEST_P(Compare, DecidesAndReadsOnlyWhenItMust)
{
    const Case& c = GetParam();
    int hashes = 0;
    const DiskState state = compareOnDisk(kKnown, QByteArray(c.knownHash), c.now, [&] {
        ++hashes;
        return QByteArray(c.hashNow);
    });
    EXPECT_EQ(state, c.expected);
    EXPECT_EQ(hashes, c.hashes);
}

INSTANTIATE_TEST_SUITE_P(Table, Compare, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// ------------------------------------------------------- a file on the disk

class OnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("list.tkr");
        writeBytes(file, "1Milk\r\n0Bread\r\n");
    }
    // As another program writes: a new file renamed over the old one.
    void replace(const QByteArray& bytes)
    {
        const QString temp = dir.filePath("list.tkr.new");
        writeBytes(temp, bytes);
        ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()), 0);
    }
    QTemporaryDir dir;
    QString file;
    int hashes = 0;
    DocumentOnDisk doc{[this](const QString& path) {
        ++hashes;
        return hashFile(path);
    }};
};

TEST_F(OnDisk, OurOwnSaveIsNoChange)
{
    doc.loaded(file, FileStamp::of(file));
    replace("0Tea\r\n"); // our Save writes the same way
    doc.saved(file);
    hashes = 0;
    EXPECT_EQ(doc.check(), DiskState::Unchanged);
    EXPECT_EQ(hashes, 0);
}

// A save written on a worker hands over the file as it left it: nothing is
// read again, and the hash it brought tells the same bytes from others
// under a new stamp.
TEST_F(OnDisk, OurWriteAsItLeftTheFileIsNotReadAgain)
{
    doc.loaded(file, FileStamp::of(file));
    replace("0Tea\r\n");
    hashes = 0;
    doc.saved(file, WrittenFile{FileStamp::of(file), hashFile(file)});
    EXPECT_EQ(hashes, 0);
    EXPECT_EQ(doc.check(), DiskState::Unchanged);
    replace("0Tea\r\n"); // the same bytes, another stamp
    EXPECT_EQ(doc.check(), DiskState::Unchanged);
    replace("0Tee\r\n");
    EXPECT_EQ(doc.check(), DiskState::Changed);
    EXPECT_EQ(hashes, 2);
}

TEST_F(OnDisk, SameBytesRewrittenAreHashedOnceThenKnownByStamp)
{
    doc.loaded(file, FileStamp::of(file));
    replace("1Milk\r\n0Bread\r\n");
    hashes = 0;
    EXPECT_EQ(doc.check(), DiskState::Unchanged);
    EXPECT_EQ(doc.check(), DiskState::Unchanged);
    EXPECT_EQ(hashes, 1);
}

TEST_F(OnDisk, AChangeStaysAChangeAndABurstHashesOnce)
{
    doc.loaded(file, FileStamp::of(file));
    replace("1Mill\r\n0Bread\r\n"); // the same size
    hashes = 0;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(doc.check(), DiskState::Changed);
    EXPECT_EQ(hashes, 1);
}

TEST_F(OnDisk, GoneAndBackUnchangedIsNoChange)
{
    doc.loaded(file, FileStamp::of(file));
    ASSERT_TRUE(QFile::rename(file, dir.filePath("moved.tkr")));
    EXPECT_EQ(doc.check(), DiskState::Gone);
    ASSERT_TRUE(QFile::rename(dir.filePath("moved.tkr"), file));
    EXPECT_EQ(doc.check(), DiskState::Unchanged);
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(doc.check(), DiskState::Gone);
    writeBytes(file, "0Other\r\n");
    EXPECT_EQ(doc.check(), DiskState::Changed);
}

TEST_F(OnDisk, WrittenWhileReadCountsAsChanged)
{
    const FileStamp before = FileStamp::of(file);
    replace("0Tea\r\n0Milk\r\n0Bread\r\n"); // between the stat and the end of the read
    doc.loaded(file, before);
    EXPECT_EQ(doc.check(), DiskState::Changed);
}

TEST_F(OnDisk, AcceptTakesTheFileAsItStands)
{
    doc.loaded(file, FileStamp::of(file));
    replace("0Tea\r\n");
    ASSERT_EQ(doc.check(), DiskState::Changed);
    doc.accept();
    EXPECT_EQ(doc.check(), DiskState::Unchanged);
    replace("0Coffee\r\n"); // a later change is news again
    EXPECT_EQ(doc.check(), DiskState::Changed);
}

TEST_F(OnDisk, NoFileNoChange)
{
    EXPECT_EQ(doc.check(), DiskState::Unchanged);
    doc.loaded(file, FileStamp::of(file));
    doc.forget();
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(doc.check(), DiskState::Unchanged);
    EXPECT_FALSE(doc.watching());
}

TEST(FileStampOf, AFolderIsNoFile)
{
    QTemporaryDir dir;
    EXPECT_FALSE(FileStamp::of(dir.path()).exists);
    EXPECT_FALSE(FileStamp::of(dir.filePath("none")).exists);
}

// What is no document is refused before it is read, and never waited on:
// a pipe with no writer would block an open() for reading forever.
TEST(DocumentRefusal, SaysWhatTheFileIsAndHashesNothing)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.tkr");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString sparse = dir.filePath("huge.tkr");
    writeBytes(sparse, "0a\r\n");
    ASSERT_TRUE(QFile::resize(sparse, qint64(10) << 30));
    const QString plain = dir.filePath("list.tkr");
    writeBytes(plain, "0a\r\n");
    const struct {
        QString path;
        QString refusal;
    } cases[] = {
        {plain, ""},
        {dir.path(), "is a folder"},
        {fifo, "is a named pipe, not a file"},
        {"/dev/zero", "is a device, not a file"},
        {dir.filePath("none.tkr"), "no such file"},
        {sparse, "larger than 256 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(documentRefusal(c.path), c.refusal) << c.path.toStdString();
        EXPECT_EQ(hashFile(c.path).isEmpty(), !c.refusal.isEmpty()) << c.path.toStdString();
    }
}

// The hash reads the file as far as its size and a byte more, whatever a
// file that grows as it is read would give.
TEST(HashFile, SameBytesSameHashOtherBytesOther)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.tkr"), b = dir.filePath("b.tkr");
    const QByteArray big = QByteArray(3 << 20, 'x') + "0end\r\n";
    writeBytes(a, big);
    writeBytes(b, big);
    EXPECT_EQ(hashFile(a), hashFile(b));
    EXPECT_FALSE(hashFile(a).isEmpty());
    QByteArray changed = big;
    changed[changed.size() - 3] = 'x';
    writeBytes(b, changed);
    EXPECT_NE(hashFile(a), hashFile(b));
    writeBytes(b, "");
    EXPECT_FALSE(hashFile(b).isEmpty()) << "an empty file has a hash too";
}

} // namespace
