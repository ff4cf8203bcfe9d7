// Recovery files: their names, when they are written, which one is offered
// at start and what becomes of the others, without a window.
#include "ParamName.h"
#include "Raised.h"
#include "TestFiles.h"
#include "checklist/ListItems.h"
#include "document/Recovery.h"
#include "document/RecoveryFormat.h"
#include "document/RecoveryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Stands for the time the document was last saved; the cases give their files' times as seconds
// before or after it.
const QDateTime kDocument = QDateTime(QDate(2026, 3, 1), QTime(12, 0));

// Makes an entry as a scan of the folder would report it, without touching the disk. The defaults
// describe a crashed instance whose changes have not been declined.
RecoveryFile file(const char* instance, int secondsAfterDocument, bool running = false, bool aside = false)
{
    RecoveryFile f;
    f.instance = QString::fromLatin1(instance);
    f.baseName = f.instance;
    f.written = kDocument.addSecs(secondsAfterDocument);
    f.running = running;
    f.aside = aside;
    return f;
}

struct PlanCase {
    const char* name;
    std::vector<RecoveryFile> found;
    bool documentExists;
    const char* offered; // instances offered, in order; the others are left alone
};

class Plan : public ::testing::TestWithParam<PlanCase> {};

// An offer needs three things: the instance no longer runs, its file was not set aside, and it was
// written later than the document, or the document is gone. The offers come newest first.
TEST_P(Plan, OffersEveryCrashedInstanceNewestFirst)
{
    const PlanCase& c = GetParam();
    // No time at all stands for a document that doesn't exist; then even an old file is worth
    // offering, as nothing newer is left to lose.
    const RecoveryPlan plan = planRecovery(c.found,
                                           c.documentExists ? std::optional<QDateTime>(kDocument) : std::nullopt);
    QStringList offered;
    for (const RecoveryFile& f : plan.offers)
        offered << f.instance;
    EXPECT_EQ(offered.join(u' '), QString::fromLatin1(c.offered));
}

// In the mixed case b is 9 seconds older than the document, c was declined and d still runs, which
// leaves a at +5 and e at +6, so "e a". At the very same time nothing is offered: the file must be
// strictly newer.
INSTANTIATE_TEST_SUITE_P(
    Recovery, Plan,
    ::testing::Values(PlanCase{"none", {}, true, ""}, PlanCase{"newer than the document", {file("a", 5)}, true, "a"},
                      PlanCase{"older than the document", {file("a", -5)}, true, ""},
                      PlanCase{"same time as the document", {file("a", 0)}, true, ""},
                      PlanCase{"document gone", {file("a", -5)}, false, "a"},
                      PlanCase{"instance still running", {file("a", 5, true)}, true, ""},
                      PlanCase{"declined before", {file("a", 5, false, true)}, true, ""},
                      PlanCase{"two crashed: both", {file("a", 5), file("b", 9), file("c", 7)}, true, "b c a"},
                      PlanCase{"crashed among older, declined and running",
                               {file("a", 5), file("b", -9), file("c", 7, false, true), file("d", 9, true),
                                file("e", 6)},
                               true,
                               "e a"},
                      PlanCase{"running one newest", {file("a", 5), file("b", 9, true)}, true, "a"}),
    [](const auto& row) { return describedName(row.param.name); });

struct ScheduleCase {
    const char* name;
    // A negative entry stands for a write instead of a change, and gives no delay.
    std::vector<qint64> changes; // times of the changes, ms
    std::vector<int> delays;     // the wait each gives
};

class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

// The wait is the quiet spell or what is left of the longest wait since the first unwritten
// change, whichever is shorter, and not below zero.
TEST_P(Schedule, WritesAfterAQuietSpellAndNoLaterThanTheLongestWait)
{
    // 3000 ms of quiet, and at most 30000 ms from the first change that is not yet written.
    RecoverySchedule schedule(3000, 30000);
    std::vector<int> delays;
    for (qint64 t : GetParam().changes) {
        if (t < 0) { // a write
            schedule.written();
            continue;
        }
        delays.push_back(schedule.changed(t));
    }
    EXPECT_EQ(delays, GetParam().delays);
}

// In the steady case the first change at 0 sets the limit at 30000. The change at 27500 has 2500
// left, the one at 29000 has 1000, and those at 30000 and 31000 are due at once. In the last case
// the write clears that limit, so the change at 40000 gets the full 3000 again.
INSTANTIATE_TEST_SUITE_P(
    Recovery, Schedule,
    ::testing::Values(
        ScheduleCase{"one change", {1000}, {3000}},
        ScheduleCase{"quiet again after each", {0, 2000, 4000}, {3000, 3000, 3000}},
        ScheduleCase{"steady changes", {0, 27500, 29000, 30000, 31000}, {3000, 2500, 1000, 0, 0}},
        ScheduleCase{"after a write the wait starts anew", {0, 29000, -1, 40000, 41000}, {3000, 1000, 3000, 3000}}),
    [](const auto& row) { return describedName(row.param.name); });

// The name joins the document's part and the instance's. The first is a prefix by which all files
// of one document are found, and the second can be read back from the name.
TEST(RecoveryNames, OnePerDocumentAndInstance)
{
    const QString doc = recoveryDocumentKey(QStringLiteral("/home/u/list.tkr"), false);
    const QString other = recoveryDocumentKey(QStringLiteral("/home/u/other.tkr"), false);
    const QString a = recoveryBaseName(doc, QStringLiteral("10-aa"));
    EXPECT_NE(a, recoveryBaseName(doc, QStringLiteral("11-bb")));
    EXPECT_NE(a, recoveryBaseName(other, QStringLiteral("10-aa")));
    EXPECT_TRUE(a.startsWith(recoveryNamePrefix(doc)));
    EXPECT_FALSE(a.startsWith(recoveryNamePrefix(other)));
    EXPECT_EQ(recoveryInstance(a), QStringLiteral("10-aa"));
    // A name that is not in this form gives an empty instance.
    EXPECT_EQ(recoveryInstance(QStringLiteral("list")), QString());
    // A relative path is the same document as its absolute one; untitled documents have no path.
    EXPECT_EQ(recoveryDocumentKey(QStringLiteral("list.tkr"), false), QDir::current().absoluteFilePath("list.tkr"));
    // An empty key, whatever the name shown, so untitled documents of all folders share it.
    EXPECT_EQ(recoveryDocumentKey(QStringLiteral("Untitled.tkr"), true), QString());
}

TEST(RecoveryNames, Question)
{
    const QString single =
        QStringLiteral("Tickora was not closed properly. Recover the unsaved changes to /tmp/a.tkr?");
    EXPECT_EQ(recoveryQuestion(QStringLiteral("/tmp/a.tkr")), single);
    // One of several windows' changes, or a damaged file, is told apart below it.
    const QDateTime kept(QDate(2026, 3, 1), QTime(12, 0, 5));
    // The fields are the window's number, how many windows there are, when the changes were last
    // kept, the number of items and the damage, if any.
    EXPECT_EQ(recoveryQuestion(QStringLiteral("/tmp/a.tkr"), {2, 3, kept, 1, QString()}),
              single + "\n\nChanges of window 2 of 3, last kept 2026-03-01 12:00:05: 1 item.");
    // With one window there is nothing to tell apart, so its number and time are left out and the
    // damage alone is added.
    EXPECT_EQ(recoveryQuestion(QStringLiteral("/tmp/a.tkr"), {1, 1, kept, 3, "damaged: 3 of 40 items readable"}),
              single + "\n\nTheir recovery file is damaged: 3 of 40 items readable; Yes recovers only those.");
    // Both notes at once: the window first, then the damage, each in its own paragraph.
    EXPECT_EQ(recoveryQuestion(QStringLiteral("/tmp/a.tkr"), {1, 2, kept, 3, "damaged: 3 of 40 items readable"}),
              single
                  + "\n\nChanges of window 1 of 2, last kept 2026-03-01 12:00:05: 3 items.\n\n"
                    "Their recovery file is damaged: 3 of 40 items readable; Yes recovers only those.");
}

TEST(RecoveryNames, FolderFollowsTheStateHome)
{
    QTemporaryDir dir;
    const QByteArray old = qgetenv("XDG_STATE_HOME");
    // Has to be set before the call, as the folder is worked out from this variable.
    qputenv("XDG_STATE_HOME", dir.path().toUtf8());
    EXPECT_EQ(recoveryFolder(), dir.path() + QStringLiteral("/Tickora/recovery"));
    qputenv("XDG_STATE_HOME", old);
}

// Two flags give four combinations, and the table in the test below holds them all.
struct SessionEndCase {
    bool modified;
    bool interaction;
    SessionEndStep step;
};

// A ".path" file holds the document's key as written, in UTF-8; anything
// else there (damaged bytes, a pipe, a huge file) is no key, and the
// start-up scan passes it over without waiting on it.
TEST(RecoveryKey, IsTheFileAsWrittenOrNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.path");
    const QString key = QStringLiteral("/home/me/Caf\u00e9 \u20ac.tkr");
    writeBytes(path, key.toUtf8());
    EXPECT_EQ(readRecoveryKey(path), key);
    writeBytes(path, "");
    // An empty file is a valid key, that of an untitled document, and differs from std::nullopt,
    // which means no key.
    EXPECT_EQ(readRecoveryKey(path), QString());
    // The byte E9 starts a three-byte sequence in UTF-8, but a full stop follows, so the text
    // can't be decoded.
    writeBytes(path, "/home/me/caf\xe9.tkr");
    EXPECT_EQ(readRecoveryKey(path), std::nullopt);
    // The size is given so that the NUL gets into the file. It can't be part of a path, and the
    // key is refused even though it is valid UTF-8.
    writeBytes(path, QByteArray("/a\0b", 4));
    EXPECT_EQ(readRecoveryKey(path), std::nullopt);
    writeBytes(path, QByteArray(100000, 'x'));
    EXPECT_EQ(readRecoveryKey(path), std::nullopt);
    const QString fifo = dir.filePath("b.path");
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test here.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(readRecoveryKey(fifo), std::nullopt);
    EXPECT_EQ(readRecoveryKey(dir.filePath("none.path")), std::nullopt);
}

// Without changes nothing is done, whether or not questions are allowed. With changes the user is
// asked if that is possible; if not, the recovery file stays for the next start.
TEST(RecoverySessionEnd, AsksWhenAllowedElseKeepsTheChanges)
{
    const SessionEndCase cases[] = {{false, false, SessionEndStep::Nothing},
                                    {false, true, SessionEndStep::Nothing},
                                    {true, true, SessionEndStep::Ask},
                                    {true, false, SessionEndStep::KeepRecovery}};
    for (const SessionEndCase& c : cases)
        EXPECT_EQ(sessionEndStep(c.modified, c.interaction), c.step) << c.modified << c.interaction;
}

// The text itself is kept in t.texts, and captions holds what add() returns for it. captions and
// checked run in parallel, so each line must add to both.
DocumentTexts texts(const std::vector<DocumentLine>& lines)
{
    DocumentTexts t;
    for (const DocumentLine& line : lines) {
        t.captions.push_back(t.texts.add(QStringView(line.caption)));
        t.checked.push_back(line.checked);
    }
    return t;
}

// What a recovery file gives back, "[x] " before a ticked item, and
// "(damaged)" last when it is.
QStringList recovered(const QString& path)
{
    // Read back through the program's own reader, so the tests that use this compare items and
    // don't depend on the bytes of the format.
    const RecoveryContents contents = readRecoveryFile(path);
    QStringList items;
    for (std::size_t i = 0; i < contents.items.captions.size(); ++i)
        items << (contents.items.checked[i] ? QStringLiteral("[x] ") : QString())
                     + contents.items.captions[i].view().toString();
    if (contents.damaged)
        items << QStringLiteral("(damaged)");
    return items;
}

// The recovery folder is not created here: the store makes it when it first writes. files() lists
// by name and leaves folders out.
class Store : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.filePath(QStringLiteral("recovery")); }
    QString doc() const { return dir.filePath(QStringLiteral("list.tkr")); }
    QStringList files() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(Store, WritesOnAWorkerInTheRecoveryFormat)
{
    RecoveryStore store(folder());
    ASSERT_TRUE(store.writeLater(doc(), texts({{QStringLiteral("milk"), true}, {QStringLiteral("Brot 🍞"), false}})));
    // The worker must have ended before its error is taken or its file is read; writeLater's
    // result says only that the write was started.
    store.wait();
    EXPECT_EQ(store.takeError(), QString());
    // The exact bytes are compared because files left by one run are read by the next. Each item
    // is 1 or 0 for its mark, then its caption in UTF-8; the loaf takes four bytes.
    EXPECT_EQ(readBytes(store.currentFile()),
              QByteArray("#Tickora recovery 1 2\r\n1milk\r\n0Brot \xF0\x9F\x8D\x9E\r\n#e3f5a739\r\n"));
    // chopped(4) takes off ".tkr": the key's file has the same base name as the data and lies
    // beside it.
    EXPECT_EQ(readBytes(store.currentFile().chopped(4) + QStringLiteral(".path")), doc().toUtf8());
}

// Both stores live in one process, so the names and the running state belong to the store, not to
// the process alone.
TEST_F(Store, TwoInstancesOnOneDocumentKeepSeparateFiles)
{
    RecoveryStore a(folder()), b(folder());
    a.writeNow(doc(), texts({{QStringLiteral("from a"), false}}));
    b.writeNow(doc(), texts({{QStringLiteral("from b"), false}}));
    EXPECT_NE(a.currentFile(), b.currentFile());
    EXPECT_EQ(recovered(a.currentFile()), QStringList{"from a"});
    EXPECT_EQ(recovered(b.currentFile()), QStringList{"from b"});
    // Each sees the other's, still running.
    const std::vector<RecoveryFile> seen = a.find(doc());
    // One file, not two: find() leaves out the store's own.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].instance, b.instance());
    EXPECT_TRUE(seen[0].running);
}

TEST_F(Store, FindsTheFileOfACrashedInstanceOnly)
{
    // A child process writes and ends without a word: its store is never
    // destroyed, its lock stays behind with its dead process id.
    ASSERT_TRUE(killedAfter(2'000'000, [&] {
        // Not deleted on purpose: the destructor would release the lock, and no crash would be
        // left to find.
        auto* crashed = new RecoveryStore(folder());
        crashed->writeNow(doc(), texts({{QStringLiteral("unsaved"), true}}));
        // The child's memory is gone with it, so the parent learns the file's name through this
        // file.
        writeBytes(dir.filePath(QStringLiteral("child")), crashed->currentFile().toUtf8());
    }));
    const QString crashedFile = QString::fromUtf8(readBytes(dir.filePath(QStringLiteral("child"))));
    EXPECT_EQ(files().filter(QStringLiteral(".lock")).size(), 1);
    ASSERT_TRUE(QFile::exists(crashedFile));
    RecoveryStore store(folder());
    const std::vector<RecoveryFile> found = store.find(doc());
    ASSERT_EQ(found.size(), 1u);
    // The lock file still exists, but its process is dead, so the lock alone doesn't make an
    // instance count as running.
    EXPECT_FALSE(found[0].running);
    EXPECT_FALSE(found[0].aside);
    EXPECT_EQ(store.dataPath(found[0]), crashedFile);
    // Another document's files are not its.
    EXPECT_TRUE(store.find(dir.filePath(QStringLiteral("other.tkr"))).empty());
    // The empty key of untitled documents must not match files that belong to a named one.
    EXPECT_TRUE(store.find(QString()).empty());
}

TEST_F(Store, DeclinedKeptUntilTheDocumentIsSaved)
{
    RecoveryFile left;
    {
        // Destroyed at the end of this block without discard(): its data file stays, just as after
        // a crash, while its lock goes.
        RecoveryStore gone(folder());
        gone.writeNow(doc(), texts({{QStringLiteral("unsaved"), true}}));
    }
    RecoveryStore store(folder());
    std::vector<RecoveryFile> found = store.find(doc());
    ASSERT_EQ(found.size(), 1u);
    store.setAside(found[0]);
    // Looked up again because the entry from before doesn't show the change. The declined file is
    // still found and readable, marked so that it isn't offered again.
    found = store.find(doc());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].aside);
    EXPECT_EQ(recovered(store.dataPath(found[0])), QStringList{"[x] unsaved"});
    // Saving another document leaves it; saving this one removes it.
    store.saved(dir.filePath(QStringLiteral("other.tkr")));
    EXPECT_EQ(store.find(doc()).size(), 1u);
    store.saved(doc());
    EXPECT_TRUE(store.find(doc()).empty());
    EXPECT_EQ(files().filter(QStringLiteral(".tkr")), QStringList());
}

TEST_F(Store, AdoptedFileBecomesThisInstancesAndGoesWithIt)
{
    {
        RecoveryStore gone(folder());
        gone.writeNow(doc(), texts({{QStringLiteral("unsaved"), false}}));
    }
    RecoveryStore store(folder());
    const std::vector<RecoveryFile> found = store.find(doc());
    ASSERT_EQ(found.size(), 1u);
    // The file changes hands: it becomes the store's current file without being written anew, and
    // from then on find() leaves it out.
    ASSERT_TRUE(store.adopt(found[0], doc()));
    EXPECT_EQ(recovered(store.currentFile()), QStringList{"unsaved"});
    EXPECT_TRUE(store.find(doc()).empty()); // no longer another's
    store.discard();
    // Data and key file are gone; only the lock of the living store is left, and the first
    // instance's lock went with its destructor.
    EXPECT_EQ(files(), QStringList{store.instance() + QStringLiteral(".lock")});
}

TEST_F(Store, AnotherDocumentsFileGoesWhenTheDocumentChanges)
{
    RecoveryStore store(folder());
    store.writeNow(QString(), texts({{QStringLiteral("untitled"), false}}));
    const QString untitled = store.currentFile();
    // As when an untitled list is saved under a name: the store keeps one document's file at a
    // time, so the old one is removed along with its key file.
    store.writeNow(doc(), texts({{QStringLiteral("saved as"), false}}));
    EXPECT_FALSE(QFile::exists(untitled));
    EXPECT_TRUE(QFile::exists(store.currentFile()));
    EXPECT_EQ(files().filter(QStringLiteral(".path")).size(), 1);
}

TEST_F(Store, AFailedWriteIsReported)
{
    // A plain file takes the folder's place, so the folder can't be created.
    writeBytes(folder(), "a file where the folder should be");
    RecoveryStore store(folder());
    // Here the failure shows before any worker starts: writeLater returns false and the reason
    // waits in takeError(), while writeNow throws.
    EXPECT_FALSE(store.writeLater(doc(), texts({{QStringLiteral("x"), false}})));
    EXPECT_TRUE(store.takeError().startsWith(QStringLiteral("Cannot create file")));
    EXPECT_THROW(store.writeNow(doc(), texts({{QStringLiteral("x"), false}})), std::exception);
}

// A link in the recovery folder was put there by someone else: writing
// through it would overwrite another file of the user with the checklist.
TEST_F(Store, ALinkInTheFolderIsReportedAndItsTargetNeverWritten)
{
    // Both files of a pair are written, so each in turn is replaced by a link.
    for (const QString& suffix : {QStringLiteral(".tkr"), QStringLiteral(".path")}) {
        SCOPED_TRACE(suffix.toStdString());
        QTemporaryDir other;
        const QString target = other.filePath(QStringLiteral("precious.txt"));
        writeBytes(target, "the user's own\r\n");
        RecoveryStore store(folder());
        // The link has to bear the exact name this store will write to, hence its own instance.
        // doc() is an absolute path and so serves as the key.
        const QString link = folder() + u'/' + recoveryBaseName(doc(), store.instance()) + suffix;
        // Needed because the store has not written yet, and a link can't be made in a folder that
        // doesn't exist.
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_TRUE(QFile::link(target, link));

        // True even so: the link is met by the worker, so the error can be taken only after
        // wait().
        ASSERT_TRUE(store.writeLater(doc(), texts({{QStringLiteral("unsaved"), false}})));
        store.wait();
        EXPECT_EQ(store.takeError(),
                  QStringLiteral("Cannot create file %1 (%1 is a symbolic link; it was left as it is)").arg(link));
        EXPECT_EQ(raised([&] {
                      store.writeNow(doc(), texts({{QStringLiteral("unsaved"), false}}));
                  }),
                  "EFCreateError: Cannot create file " + link.toStdString() + " (" + link.toStdString()
                      + " is a symbolic link; it was left as it is)");
        // Clearing up must spare the link as well, neither removing it nor following it to the
        // target.
        store.discard();
        EXPECT_EQ(readBytes(target), QByteArray("the user's own\r\n"));
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link is left as it is";
        QFile::remove(link);
    }
}

TEST_F(Store, ALinkInPlaceOfAnotherInstancesFileIsNotOffered)
{
    QString left;
    {
        RecoveryStore gone(folder());
        gone.writeNow(doc(), texts({{QStringLiteral("unsaved"), true}}));
        left = gone.currentFile();
    }
    const QString target = dir.filePath(QStringLiteral("precious.txt"));
    // Starts with 1 like a checked item, so a reader that followed the link would find something
    // that looks like a list.
    writeBytes(target, "1not a recovery\r\n");
    ASSERT_TRUE(QFile::remove(left));
    // The link takes the exact name of the file left behind, so find() can't turn it down by its
    // name.
    ASSERT_TRUE(QFile::link(target, left));
    RecoveryStore store(folder());
    EXPECT_TRUE(store.find(doc()).empty());
    // Saving removes the document's leftover files, but a link under such a name is not one of
    // them.
    store.saved(doc());
    EXPECT_TRUE(QFileInfo(left).isSymLink());
    EXPECT_EQ(readBytes(target), QByteArray("1not a recovery\r\n"));
}

TEST(RecoverySnapshot, OutlivesTheList)
{
    ListItems items;
    for (const char* caption : {"one", "zwei ü", "трі"}) {
        ListItem* item = items.Add();
        item->setCaption(QString::fromUtf8(caption));
        item->setChecked(caption[0] == 'z');
    }
    const DocumentTexts copy = snapshotItems(items);
    // Clearing and refilling gives the list's old memory a chance to be used again, so a copy that
    // still pointed into it would show filler text or crash.
    items.Clear();
    for (int i = 0; i < 1000; ++i)
        items.Add()->setCaption(QStringLiteral("filler %1").arg(i));
    ASSERT_EQ(copy.captions.size(), 3u);
    EXPECT_EQ(copy.captions[1].view().toString(), QStringLiteral("zwei ü"));
    EXPECT_EQ(copy.captions[2].view().toString(), QStringLiteral("трі"));
    EXPECT_EQ(copy.checked, (std::vector<bool>{false, true, false}));
}

} // namespace

namespace {

TEST(RecoverySnapshot, InSlicesTheSameAsInOnePiece)
{
    ListItems items;
    for (int i = 0; i < 10000; ++i) {
        ListItem* item = items.Add();
        // Every third caption is Cyrillic, so texts in and beyond Latin-1 lie next to each other
        // in the copy.
        item->setCaption(i % 3 ? QStringLiteral("item %1").arg(i) : QStringLiteral("элемент %1").arg(i));
        item->setChecked(i % 7 == 0);
    }
    ItemsSnapshot sliced(items);
    // Starts at 1 because the last call, the one that returns true, also copies but isn't counted
    // by the loop.
    int slices = 1;
    while (!sliced.copy(0)) // every slice ends at once: a stretch of items each
        ++slices;
    // Makes sure the list really was copied in parts; otherwise the comparison below would prove
    // nothing about slices.
    EXPECT_GT(slices, 1);
    const DocumentTexts a = sliced.take();
    const DocumentTexts b = snapshotItems(items);
    ASSERT_EQ(a.captions.size(), 10000u);
    ASSERT_EQ(a.captions.size(), b.captions.size());
    for (std::size_t i = 0; i < a.captions.size(); ++i)
        ASSERT_EQ(a.captions[i].view().toString(), items.Item(int(i))->Caption()) << i;
    EXPECT_EQ(a.checked, b.checked);
}

} // namespace

namespace {

// A caption set between two slices lies where the list kept it after the
// first slice was taken; the copy holds that too, when the list lets go.
TEST(RecoverySnapshot, ACaptionSetBetweenSlicesOutlivesTheList)
{
    ListItems items;
    for (int i = 0; i < 10000; ++i)
        items.Add()->setCaption(QStringLiteral("item %1").arg(i));
    ItemsSnapshot sliced(items);
    // The first slice must leave items over, or the rename below would come after the copy was
    // complete.
    ASSERT_FALSE(sliced.copy(0));
    // More than 200 characters, so the new caption can't fit in the place of the short one and
    // needs storage of its own.
    items.Item(9000)->setCaption(QStringLiteral("renamed between slices, long enough to need room ")
                                 + QString(200, QLatin1Char('x')));
    while (!sliced.copy(0)) {
    }
    const DocumentTexts copy = sliced.take();
    // Twice as many items as before are added after this, to write over whatever the list has let
    // go.
    items.Clear();
    for (int i = 0; i < 20000; ++i)
        items.Add()->setCaption(QStringLiteral("filler %1").arg(i));
    ASSERT_EQ(copy.captions.size(), 10000u);
    EXPECT_TRUE(copy.captions[9000].view().toString().startsWith(QStringLiteral("renamed between slices")));
    // An item from the untouched part, to show that its text also outlives the list.
    EXPECT_EQ(copy.captions[42].view().toString(), QStringLiteral("item 42"));
}

} // namespace
