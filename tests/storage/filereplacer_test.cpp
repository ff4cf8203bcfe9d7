// The checked writer: every failing step of a save leaves the old file and an
// error; what the old file carried besides its bytes survives the replace.
#include "ParamName.h"
#include "Raised.h"
#include "TestFiles.h"
#include "storage/FileReplacer.h"
#include "storage/FileSystemCalls.h"
#include "storage/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The one call that fails, and how often it is let through before.
enum class Step { Write, FileSync, Rename, FolderSync, Reserve, WriteInPlace, Truncate, SyncInPlace };

// One planned failure. {Step::Write, ENOSPC, 1} lets the first write through, fails the second
// with ENOSPC and lets later writes through again, because a single call number matches.
struct Fault {
    Step step;
    // An errno value. The replaced calls put it in errno and return -1, except the reserving one,
    // which returns the code itself.
    int code;
    int callsBefore = 0; // the same call succeeds this often first
};

// The replaced calls are free functions with fixed signatures, so the fault, the call count and
// the recorded names have to live outside them. One Faults object at a time sets them up.
Fault g_fault;
int g_calls = 0;
// Cleared when a Faults object is made, not when it goes, so a test can still read the names after
// the real calls are back.
QStringList g_renamedFrom;

// Counts the calls of the planned step and picks the one that fails. With callsBefore 1 the
// comparisons are 0 == 1, 1 == 1, 2 == 1: pass, fail, pass.
bool failsNow(Step step)
{
    // Other steps return before the increment. If they were counted too, callsBefore would no
    // longer mean "calls of this step".
    if (g_fault.step != step)
        return false;
    return g_calls++ == g_fault.callsBefore;
}

// The comma expression sets errno first and then yields -1, which is how the real write reports an
// error. A call that is not chosen goes to the real function, so the files on disk are genuine.
ssize_t faultyWrite(int fd, const void* p, size_t n)
{
    if (failsNow(Step::Write))
        return errno = g_fault.code, -1;
    return realFileSystemCalls().write(fd, p, n);
}

// A separate step from the plain write, so a fault in rewriting the document in place cannot be
// used up by writes to a temporary file.
ssize_t faultyPwrite(int fd, const void* p, size_t n, off_t at)
{
    if (failsNow(Step::WriteInPlace))
        return errno = g_fault.code, -1;
    return realFileSystemCalls().pwrite(fd, p, n, at);
}

// One system call serves three steps: the folder, the new file and the document rewritten in
// place. The kind of descriptor and the planned fault decide which of them this call counts as.
int faultyFsync(int fd)
{
    // Zeroed first, so that a failing fstat leaves mode 0, which is not a folder.
    struct stat st {};
    ::fstat(fd, &st);
    // A folder is recognised by its mode. A regular file looks the same whether it is temporary or
    // the document itself, so the planned step decides: under SyncInPlace a file sync counts as
    // that, otherwise as FileSync. The folder test comes first, so a folder sync is not taken for
    // either.
    const Step step = S_ISDIR(st.st_mode)               ? Step::FolderSync
                    : g_fault.step == Step::SyncInPlace ? Step::SyncInPlace
                                                        : Step::FileSync;
    if (failsNow(step))
        return errno = g_fault.code, -1;
    return realFileSystemCalls().fsync(fd);
}

// Follows posix_fallocate, which returns the error code instead of setting errno. Returning -1
// here would give the caller a number that is no error code.
int faultyFallocate(int fd, off_t at, off_t length)
{
    if (failsNow(Step::Reserve))
        return g_fault.code;
    return realFileSystemCalls().fallocate(fd, at, length);
}

// Belongs to the in-place way, where the old file keeps its inode and its length has to be brought
// to that of the new content.
int faultyTruncate(int fd, off_t length)
{
    if (failsNow(Step::Truncate))
        return errno = g_fault.code, -1;
    return realFileSystemCalls().ftruncate(fd, length);
}

// Records the source name before deciding on the failure, so a rename that is made to fail is
// listed too. The folder is cut off, because the name check works on bare file names.
int faultyRename(const char* from, const char* to)
{
    g_renamedFrom << QFileInfo(QFile::decodeName(from)).fileName();
    if (failsNow(Step::Rename))
        return errno = g_fault.code, -1;
    return realFileSystemCalls().rename(from, to);
}

// Installs the faulty calls for the length of a scope. The destructor puts back the real table,
// not the one found at the start, so these objects must not be nested.
class Faults {
public:
    explicit Faults(Fault fault)
    {
        // Fault, count and names are reset before the table is switched, so the first call through
        // the new table already meets the right state.
        g_fault = fault;
        g_calls = 0;
        g_renamedFrom.clear();
        fileSystemCalls() = {faultyWrite, faultyPwrite, faultyFsync, faultyFallocate, faultyTruncate, faultyRename};
    }
    ~Faults() { fileSystemCalls() = realFileSystemCalls(); }
    // True once the failing call has been reached: with callsBefore 1 it takes two calls, 2 > 1.
    // Without this check a case could pass although its step never ran.
    bool struck() const { return g_calls > g_fault.callsBefore; }
};

// One row of the table: the fault, which of the two ways of saving it hits, and which content the
// document must have afterwards.
struct FaultCase {
    const char* name;
    Fault fault;
    bool inPlace;    // the document has a second hard link, so it is rewritten in place
    bool newInPlace; // the new bytes are in place (only a failed folder sync)
};

class FaultTable : public ::testing::TestWithParam<FaultCase> {};

const QByteArray kOld = "1kept\r\n0as it was\r\n";

// A list longer than the old one, written in more than one piece.
QStringList newLines()
{
    // The numbers alone take 608,890 digits and the fixed text 13 characters a line, so the list
    // has about 2.17 million characters before line ends. That is what gives the "second write"
    // row a second write to fail.
    QStringList lines;
    for (int i = 0; i < 120000; ++i)
        lines << QStringLiteral("0item number %1").arg(i);
    return lines;
}

// Goes through the same fault twice: first through writeLines, to check the exception, the
// document and the folder, then through FileReplacer itself, to check that it hands on the
// system's reason.
TEST_P(FaultTable, AFailedStepLeavesTheOldFileAndSaysWhy)
{
    const FaultCase& c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath("doc.tkr");
    writeBytes(file, kOld);
    // The second name must exist before the save, since the link count of the existing file is
    // what selects rewriting in place.
    if (c.inPlace) {
        ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                         QFile::encodeName(dir.filePath("other name")).constData()),
                  0);
    }
    const QStringList lines = newLines();

    std::string result;
    {
        // The scope ends before the checks, so they run on the real calls again.
        Faults faults(c.fault);
        result = raised([&] { writeLines(file, lines); });
        // Must stand inside the scope and before the second Faults object, which sets the count
        // back to 0.
        ASSERT_TRUE(faults.struck()) << c.name << ": the step was never taken";
    }
    // The file and the system's reason, as they read in a sentence.
    const std::string reason = c.fault.code == ENOSPC ? "no space left on device" : "input/output error";
    EXPECT_EQ(result, "EWriteError: Stream write error (" + file.toStdString() + ": " + reason + ")") << c.name;
    // The folder is synced after the rename. When that sync fails the new bytes already carry the
    // document's name, yet the caller is still told of an error, as the rename may not be on disk.
    EXPECT_EQ(readBytes(file), c.newInPlace ? encodeLines(lines) : kOld) << c.name;
    QStringList expected{"doc.tkr"};
    // Appended last because the listing is sorted by name and "other name" comes after "doc.tkr".
    if (c.inPlace)
        expected.append("other name");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected) << c.name << ": temporary file left";

    // The reason reaches the caller, with the file.
    FileReplacer replacer(file);
    // Starts the count afresh, so the same step fails a second time. It is declared after the
    // replacer and therefore destroyed before it: the replacer's own clean-up runs on the real
    // calls.
    Faults again(c.fault);
    ASSERT_TRUE(replacer.open());
    const QByteArray bytes = encodeLines(lines);
    bool written = true;
    // Hands the bytes over in pieces of 1 MiB, the last one cut to what is left, and stops at the
    // first piece refused.
    for (qsizetype at = 0; written && at < bytes.size(); at += 1 << 20)
        written = replacer.write(QByteArrayView(bytes).sliced(at, qMin<qsizetype>(1 << 20, bytes.size() - at)));
    // Commit is reached only when every piece was taken. Depending on the row the failure shows in
    // write or in commit, and both must end as false here.
    written = written && replacer.commit();
    EXPECT_FALSE(written) << c.name;
    EXPECT_EQ(replacer.errorString(), QString::fromLocal8Bit(std::strerror(c.fault.code))) << c.name;
}

// The inner braces give step, errno and the calls let through. The two flags after them are
// inPlace and newInPlace; the second is true for the folder sync rows alone. GoogleTest accepts
// only letters, digits and underscores in a case name, so the readable names go through
// describedName.
INSTANTIATE_TEST_SUITE_P(
    Steps, FaultTable,
    ::testing::Values(FaultCase{"first write EIO", {Step::Write, EIO}, false, false},
                      FaultCase{"second write ENOSPC", {Step::Write, ENOSPC, 1}, false, false},
                      FaultCase{"file sync EIO", {Step::FileSync, EIO}, false, false},
                      FaultCase{"file sync ENOSPC", {Step::FileSync, ENOSPC}, false, false},
                      FaultCase{"rename EIO", {Step::Rename, EIO}, false, false},
                      FaultCase{"rename ENOSPC", {Step::Rename, ENOSPC}, false, false},
                      FaultCase{"folder sync EIO", {Step::FolderSync, EIO}, false, true},
                      FaultCase{"folder sync ENOSPC", {Step::FolderSync, ENOSPC}, false, true},
                      FaultCase{"in place reserve ENOSPC", {Step::Reserve, ENOSPC}, true, false},
                      FaultCase{"in place reserve EIO", {Step::Reserve, EIO}, true, false},
                      FaultCase{"in place write EIO", {Step::WriteInPlace, EIO}, true, false},
                      FaultCase{"in place write ENOSPC", {Step::WriteInPlace, ENOSPC}, true, false},
                      FaultCase{"in place truncate EIO", {Step::Truncate, EIO}, true, false},
                      FaultCase{"in place sync EIO", {Step::SyncInPlace, EIO}, true, false},
                      FaultCase{"in place sync ENOSPC", {Step::SyncInPlace, ENOSPC}, true, false}),
    [](const auto& row) { return describedName(row.param.name); });

// Gives every test a folder of its own, removed with the fixture.
class FileReplacerTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // The system calls take bytes in the file system's encoding. The result is a temporary that
    // lives to the end of the full expression, so constData() may be used inside the call but not
    // stored.
    static QByteArray native(const QString& path) { return QFile::encodeName(path); }
    // Follows symbolic links. A failure is recorded without ending the test, and the caller then
    // gets a zeroed struct.
    static struct stat statOf(const QString& path)
    {
        struct stat st {};
        EXPECT_EQ(::stat(native(path).constData(), &st), 0) << path.toStdString();
        return st;
    }
    QTemporaryDir dir;
};

TEST_F(FileReplacerTest, TheTemporaryFileHasTheNameItsCleanUpLooksFor)
{
    const QString file = path("doc.tkr");
    writeBytes(file, kOld);
    {
        // No rename is meant to fail: 1000 is far beyond the one expected. The object is here for
        // its record of the names renamed from.
        Faults faults({Step::Rename, EIO, 1000});
        ASSERT_TRUE(replaceFile(file, "new"));
    }
    ASSERT_EQ(g_renamedFrom.size(), 1);
    EXPECT_TRUE(FileReplacer::isTemporaryName(u"doc.tkr", g_renamedFrom[0])) << g_renamedFrom[0].toStdString();
}

// The accepted form is the document's exact name, a dot and six more characters. The refusals
// change one thing at a time: five characters, seven, a dash among them, an underscore for the
// dot, another case in the document's name.
TEST_F(FileReplacerTest, TemporaryNames)
{
    EXPECT_TRUE(FileReplacer::isTemporaryName(u"doc.tkr", u"doc.tkr.aB3xYz"));
    EXPECT_FALSE(FileReplacer::isTemporaryName(u"doc.tkr", u"doc.tkr.backup")); // a name a person gives
    // Like "backup" this has six letters or digits after the dot and is still refused, so length
    // and character class alone do not make a temporary name.
    EXPECT_FALSE(FileReplacer::isTemporaryName(u"doc.tkr", u"doc.tkr.old123"));
    EXPECT_FALSE(FileReplacer::isTemporaryName(u"doc.tkr", u"doc.tkr.aB3xY"));
    EXPECT_FALSE(FileReplacer::isTemporaryName(u"doc.tkr", u"doc.tkr.aB3xYz1"));
    EXPECT_FALSE(FileReplacer::isTemporaryName(u"doc.tkr", u"doc.tkr.aB3x-z"));
    EXPECT_FALSE(FileReplacer::isTemporaryName(u"doc.tkr", u"doc.tkr_aB3xYz"));
    EXPECT_FALSE(FileReplacer::isTemporaryName(u"doc.tkr", u"Doc.tkr.aB3xYz"));
}

// A save cut short leaves its temporary file; the next save of that
// document removes it, and nothing else.
TEST_F(FileReplacerTest, TheNextSaveRemovesTheTemporaryFilesOfACrashedOne)
{
    const QString file = path("doc.tkr");
    writeBytes(file, kOld);
    // Each stays for its own reason. The first three do not have the form of this document's
    // temporary names; Held12 is locked, Link12 is a symbolic link, Dir123 is a folder and Two123
    // has a second hard link. "target" is what the link points to.
    const QStringList kept{"doc.tkr.backup", "doc.tkr.aB3xY",  "other.tkr.aB3xYz",   "doc.tkr.Held12", "doc.tkr.Link12",
                           "doc.tkr.Dir123", "doc.tkr.Two123", "doc.tkr.Two123 too", "target"};
    // Two leftovers, so that stopping after the first one found would show.
    writeBytes(path("doc.tkr.aB3xYz"), "crashed");
    writeBytes(path("doc.tkr.Zz9yy0"), "crashed too");
    for (const char* name :
         {"doc.tkr.backup", "doc.tkr.aB3xY", "other.tkr.aB3xYz", "doc.tkr.Held12", "target", "doc.tkr.Two123"})
        writeBytes(path(name), "someone's");
    ASSERT_TRUE(QFile::link(path("target"), path("doc.tkr.Link12")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("doc.tkr.Dir123"));
    ASSERT_EQ(::link(native(path("doc.tkr.Two123")).constData(), native(path("doc.tkr.Two123 too")).constData()), 0);
    // Another save of the same document still running holds its file.
    const int held = ::open(native(path("doc.tkr.Held12")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the open file description, so it also conflicts with another open of
    // the file in this same process. No second process is needed to play the running save.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(replaceFile(file, "new"));
    ::close(held);

    QStringList expected = kept;
    expected << "doc.tkr";
    // The list above is grouped by reason, while the listing comes sorted by name.
    expected.sort();
    // QDir::System also lists a link whose target is gone, so a target removed by mistake shows as
    // exactly one missing name.
    QStringList present =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    EXPECT_EQ(present, expected);
    EXPECT_EQ(readBytes(path("target")), QByteArray("someone's"));
    EXPECT_EQ(readBytes(file), QByteArray("new"));
}

TEST_F(FileReplacerTest, ATemporaryFileOfAnotherUserStays)
{
    // Only root may give a file away with chown, so the case cannot be set up otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    const QString file = path("doc.tkr");
    writeBytes(file, kOld);
    writeBytes(path("doc.tkr.aB3xYz"), "not ours");
    ASSERT_EQ(::chown(native(path("doc.tkr.aB3xYz")).constData(), 65534, 65534), 0);
    ASSERT_TRUE(replaceFile(file, "new"));
    EXPECT_EQ(readBytes(path("doc.tkr.aB3xYz")), QByteArray("not ours"));
}

TEST_F(FileReplacerTest, ASecondHardLinkSeesTheNewContent)
{
    const QString file = path("doc.tkr");
    writeBytes(file, kOld);
    ASSERT_EQ(::link(native(file).constData(), native(path("second.tkr")).constData()), 0);
    // Read before the save. A replace by rename would give doc.tkr a new inode and leave
    // second.tkr with the old bytes, so an equal inode shows that the content was written in
    // place.
    const ino_t inode = statOf(file).st_ino;
    ASSERT_TRUE(replaceFile(file, "1new\r\n"));
    EXPECT_EQ(readBytes(path("second.tkr")), QByteArray("1new\r\n"));
    EXPECT_EQ(statOf(file).st_ino, inode);
    EXPECT_EQ(statOf(file).st_nlink, nlink_t(2));
}

// The opposite of a document's hard link: with Links::Refuse the new bytes get a file of their
// own, and the other name keeps the old content. The nullptr means no error text is asked for.
TEST_F(FileReplacerTest, AHardLinkToAFileOfOurOwnKeepsItsBytes)
{
    const QString file = path("recovery.tkr");
    writeBytes(file, kOld);
    ASSERT_EQ(::link(native(file).constData(), native(path("someone's.txt")).constData()), 0);
    ASSERT_TRUE(replaceFile(file, "ours", nullptr, FileReplacer::Links::Refuse));
    EXPECT_EQ(readBytes(file), QByteArray("ours"));
    EXPECT_EQ(readBytes(path("someone's.txt")), kOld);
}

TEST_F(FileReplacerTest, TheModeAndExtendedAttributesStay)
{
    const QString file = path("doc.tkr");
    writeBytes(file, kOld);
    // 0604 gives the group less than others, which no ordinary default produces, so finding it
    // afterwards means that it was carried over.
    ASSERT_EQ(::chmod(native(file).constData(), 0604), 0);
    // Four bytes are stored, without a terminator. Not every file system takes user attributes,
    // hence the skip.
    if (::setxattr(native(file).constData(), "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    ASSERT_TRUE(replaceFile(file, "new"));
    EXPECT_EQ(statOf(file).st_mode & 07777, mode_t(0604));
    // Zero-filled and longer than the value, so the four bytes read back form a terminated string
    // for the comparison.
    char value[16] = {};
    EXPECT_EQ(::getxattr(native(file).constData(), "user.note", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
}

// An ACL in the kernel's form: a version, then (tag, permissions, id) entries.
QByteArray aclWithUserAndMask(uid_t user, unsigned userPerms, unsigned maskPerms)
{
    QByteArray acl;
    // The helpers append the bytes as they lie in memory, without padding. The result is 4 bytes
    // for the version and 5 entries of 8, 44 in all.
    auto put32 = [&](quint32 v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](quint16 v) { acl.append(reinterpret_cast<const char*>(&v), 2); };
    auto entry = [&](quint16 tag, quint16 perms, quint32 id) {
        put16(tag);
        put16(perms);
        put32(id);
    };
    put32(2);
    // The kernel wants the entries in ascending order of their tags. Those that name no user or
    // group carry -1 as the id.
    entry(0x01, 6, quint32(-1));                  // owner rw
    entry(0x02, quint16(userPerms), user);        // a named user
    entry(0x04, 4, quint32(-1));                  // owning group r
    entry(0x10, quint16(maskPerms), quint32(-1)); // mask
    entry(0x20, 0, quint32(-1));                  // others none
    return acl;
}

QByteArray aclOf(const QByteArray& path)
{
    QByteArray value(256, '\0');
    const ssize_t n = ::getxattr(path.constData(), "system.posix_acl_access", value.data(), size_t(value.size()));
    return n < 0 ? QByteArray("<none>") : value.left(n);
}

TEST_F(FileReplacerTest, TheAclStaysAndTheGroupGainsNothingFromItsMask)
{
    const QString file = path("doc.tkr");
    writeBytes(file, kOld);
    // The named user may read and write, but the mask allows reading only:
    // the group bits of the mode are the mask's.
    const QByteArray acl = aclWithUserAndMask(65534, 6, 4);
    if (::setxattr(native(file).constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
        GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
    const mode_t mode = statOf(file).st_mode & 07777;
    // Owner 6, the mask's 4 in place of the group bits, others 0. It confirms that the system took
    // the list as meant before the save is judged by it.
    ASSERT_EQ(mode, mode_t(0640));
    ASSERT_TRUE(replaceFile(file, "new"));
    EXPECT_EQ(statOf(file).st_mode & 07777, mode);
    EXPECT_EQ(aclOf(native(file)), acl);
    EXPECT_EQ(readBytes(file), QByteArray("new"));
}

TEST_F(FileReplacerTest, AFolderAclGivesNoAccessTheOldFileDidNotHave)
{
    const QString file = path("doc.tkr");
    writeBytes(file, kOld);
    ASSERT_EQ(::chmod(native(file).constData(), 0600), 0);
    // A default ACL on the folder would give every new file a named user.
    QByteArray inherited = aclWithUserAndMask(65534, 6, 6);
    // Set after doc.tkr was written, so the old file has no list. A file made in the folder from
    // now on, such as the temporary one, would inherit it.
    if (::setxattr(native(dir.path()).constData(), "system.posix_acl_default", inherited.constData(),
                   size_t(inherited.size()), 0)
        != 0)
        GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
    ASSERT_TRUE(replaceFile(file, "new"));
    EXPECT_EQ(statOf(file).st_mode & 07777, mode_t(0600));
    // The mode alone would not be enough: a named user's entry could remain behind a mask of 0 and
    // come into force with a later chmod.
    EXPECT_EQ(aclOf(native(file)), QByteArray("<none>"));
}

TEST_F(FileReplacerTest, TheOwnerAndGroupStayWhereTheUserMayKeepThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    const QString file = path("doc.tkr");
    writeBytes(file, kOld);
    ASSERT_EQ(::chown(native(file).constData(), 65534, 65534), 0);
    ASSERT_TRUE(replaceFile(file, "new"));
    EXPECT_EQ(statOf(file).st_uid, uid_t(65534));
    EXPECT_EQ(statOf(file).st_gid, gid_t(65534));
}

TEST_F(FileReplacerTest, AnotherOwnerThatCannotBeKeptIsNoError)
{
    const QString file = path("doc.tkr");
    writeBytes(file, kOld);
    // Open to everyone, file and folder alike, so that a user who does not own them can still read
    // the document and make a new file beside it.
    ASSERT_EQ(::chmod(native(file).constData(), 0666), 0);
    ASSERT_EQ(::chmod(native(dir.path()).constData(), 0777), 0);
    const std::string result = inChild([&] {
        QString error;
        // The prefix keeps a failure from looking like success, which is the empty string, even
        // when the error text is empty.
        if (!replaceFile(file, "new", &error))
            return "failed: " + error.toStdString();
        return std::string();
    });
    EXPECT_EQ(result, "");
    EXPECT_EQ(readBytes(file), QByteArray("new"));
    EXPECT_EQ(statOf(file).st_mode & 07777, mode_t(0666));
}

TEST_F(FileReplacerTest, ALinkIsFollowedForADocumentAndRefusedForAFileOfOurOwn)
{
    const QString target = path("target.tkr");
    writeBytes(target, kOld);
    ASSERT_TRUE(QFile::link(target, path("link.tkr")));

    QString error;
    // A refused link leaves everything alone: the target keeps its bytes and the link is still a
    // link, not a regular file put in its place.
    EXPECT_FALSE(replaceFile(path("link.tkr"), "ours", &error, FileReplacer::Links::Refuse));
    EXPECT_EQ(error, path("link.tkr") + " is a symbolic link; it was left as it is");
    EXPECT_EQ(readBytes(target), kOld);
    EXPECT_TRUE(QFileInfo(path("link.tkr")).isSymLink());

    // By default the link is followed, so the target gets the new content under its own name.
    ASSERT_TRUE(replaceFile(path("link.tkr"), "document"));
    EXPECT_EQ(readBytes(target), QByteArray("document"));
    EXPECT_TRUE(QFileInfo(path("link.tkr")).isSymLink());
}

TEST_F(FileReplacerTest, AFirstSaveTakesTheModeTheUmaskGives)
{
    // A new file starts from 0666, and 0666 without the bits of 027 is 0640. The mask belongs to
    // the whole process, so it is put back before the first assertion that could end the test.
    const mode_t mask = ::umask(027);
    const bool written = replaceFile(path("new.tkr"), "first");
    ::umask(mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(statOf(path("new.tkr")).st_mode & 07777, mode_t(0640));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"new.tkr"});
}

} // namespace
