// The versions of a document kept on disk: their files read back as they
// were written, a damaged or foreign file is no version, links in the folder
// are left alone, and a conflict copy that comes while the program is closed
// still finds the version it came from.
#include "TestFiles.h"
#include "document/ChecklistDocument.h"
#include "document/Recovery.h"
#include "document/VersionStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

std::vector<DocumentLine> linesOf(const QStringList& entries)
{
    std::vector<DocumentLine> out;
    for (const QString& e : entries)
        out.push_back({e.startsWith(QLatin1String("[x] ")) ? e.mid(4) : e, e.startsWith(QLatin1String("[x] "))});
    return out;
}

StoredVersion sampleVersion(quint64 id, quint64 from)
{
    StoredVersion v;
    v.id = id;
    v.from = from;
    v.stamp = FileStamp{true, 42, 1700000000123456789, 77, 2049};
    v.count = 3;
    v.bytes = 20;
    v.hash = QByteArray(20, char(id));
    return v;
}

TEST(VersionFile, ItemsComeBackAsTheyWentIn)
{
    const std::vector<DocumentLine> lines = linesOf({
        "",
        "[x] milk",
        "Café crème ÿ",
        "[x] Ωmega",
        "😀 wide",
        "[x] ",
        "1 starts with a flag",
        "tab\there",
    });
    const QByteArray bytes = encodeVersion(*KeptItems::of(lines));
    // The document's own format: a list read from it is the same list.
    EXPECT_TRUE(bytes.startsWith("0\r\n1milk\r\n0Caf\xC3\xA9"));
    const auto back = decodeVersion(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lines(), lines);
    EXPECT_TRUE(decodeVersion(QByteArray()) && decodeVersion(QByteArray())->items.empty());
}

TEST(VersionFile, BytesNotWrittenAsAVersionAreNone)
{
    for (const char* bytes : {"0a\n", "2a\r\n", "0a\r\n0b", "\r\n", "0a\r\r\n"})
        EXPECT_FALSE(decodeVersion(QByteArray(bytes))) << bytes;
}

// Each row spoils an index as a crash, a full disk or another program
// might: none of them may give versions.
struct Damage {
    const char* name;
    std::function<QByteArray(QByteArray)> spoil;
};

// With the renames its save made: "Milk" to "Hafermilch", "Tee" to "Kräutertee".
StoredVersion renamed(StoredVersion v)
{
    v.renames = {{QStringLiteral("Milk"), QStringLiteral("Hafermilch")},
                 {QStringLiteral("Tee"), QStringLiteral("Kräutertee")}};
    return v;
}

class VersionIndexDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(VersionIndexDamage, GivesNoVersions)
{
    const QString key = QStringLiteral("/home/u/Listen/Einkäufe.tkr");
    const std::vector<StoredVersion> versions = {sampleVersion(0x1f, 0),
                                                 renamed(sampleVersion(0xabcdef0123456789, 0x1f))};
    const QByteArray good = encodeVersionIndex(key, versions);
    ASSERT_EQ(decodeVersionIndex(good, key), versions);
    EXPECT_FALSE(decodeVersionIndex(GetParam().spoil(good), key));
}

QByteArray replaced(QByteArray b, const char* from, const char* to) { return b.replace(from, to); }

// An index as the first layout wrote it, without renames, is read as it was.
TEST(VersionIndex, TheFirstLayoutIsReadToo)
{
    const QString key = QStringLiteral("/home/u/list.tkr");
    const std::vector<StoredVersion> versions = {sampleVersion(0x1f, 0), sampleVersion(0x2e, 0x1f)};
    QByteArray first = encodeVersionIndex(key, versions);
    ASSERT_TRUE(first.startsWith("Tickora versions 2\n"));
    first.replace("Tickora versions 2\n", "Tickora versions 1\n");
    EXPECT_EQ(decodeVersionIndex(first, key), versions);
}

INSTANTIATE_TEST_SUITE_P(
    Index, VersionIndexDamage,
    ::testing::Values(
        Damage{"Truncated", [](QByteArray b) { return b.left(b.size() / 2); }},
        Damage{"WithoutItsEnd", [](QByteArray b) { return b.chopped(4); }},
        Damage{"EndWithoutLineEnd", [](QByteArray b) { return b.chopped(1); }},
        Damage{"MoreAfterTheEnd", [](QByteArray b) { return b + "v 1 0 0 0 x\n"; }},
        Damage{"OtherHeader", [](QByteArray b) { return replaced(b, "versions 2", "versions 3"); }},
        // The first layout had no renames.
        Damage{"RenamesInTheFirstLayout", [](QByteArray b) { return replaced(b, "versions 2", "versions 1"); }},
        Damage{"RenameBeforeAnyVersion", [](QByteArray b) { return replaced(b, "\nv 1f ", "\nr 41 42\nv 1f "); }},
        Damage{"RenameNotHex", [](QByteArray b) { return replaced(b, "r 4d696c6b ", "r 4d696c6g "); }},
        Damage{"RenameWithoutItsNewCaption", [](QByteArray b) { return replaced(b, "r 4d696c6b ", "r 4d696c6b\n"); }},
        Damage{"OfAnotherDocument", [](QByteArray b) { return replaced(b, "key 2f", "key 2e"); }},
        Damage{"KeyNotHex", [](QByteArray b) { return replaced(b, "key 2f", "key zz"); }},
        Damage{"NoVersionZero", [](QByteArray b) { return replaced(b, "v 1f ", "v 0 "); }},
        Damage{"IdNotHex", [](QByteArray b) { return replaced(b, "v 1f ", "v 1g "); }},
        Damage{"ShortHash", [](QByteArray b) { return replaced(b, "1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f", "1f"); }},
        Damage{"FieldMissing", [](QByteArray b) { return replaced(b, " 2049\n", "\n"); }},
        Damage{"NegativeCount", [](QByteArray b) { return replaced(b, " 3 20 ", " -3 20 "); }},
        Damage{"Empty", [](QByteArray) { return QByteArray(); }}),
    [](const ::testing::TestParamInfo<Damage>& row) { return std::string(row.param.name); });

class VersionStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.filePath(QStringLiteral("state/Tickora/versions")); }
    QString recovery() const { return dir.filePath(QStringLiteral("state/Tickora/recovery")); }
    QString key() const { return dir.filePath(QStringLiteral("list.tkr")); }
    QStringList filesIn(const QString& path) const
    {
        return QDir(path).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    }
    // Two versions of key(), the second from the first, written and waited for.
    std::vector<StoredVersion> writeTwo(VersionStore& store)
    {
        StoredVersion a, b;
        a.id = 7;
        a.count = 2;
        b.id = 9;
        b.from = 7;
        b.count = 2;
        store.write(key(), {{a, KeptItems::of(linesOf({"Bread", "Milk"}))},
                            {b, KeptItems::of(linesOf({"[x] Bread", "Milk"}))}});
        store.wait();
        EXPECT_EQ(store.takeError(), QString());
        return VersionStore(folder()).find(key());
    }
};

TEST_F(VersionStoreTest, WrittenVersionsAreFoundAndReadAfterARestart)
{
    VersionStore store(folder());
    const std::vector<StoredVersion> found = writeTwo(store);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].id, 7u);
    EXPECT_EQ(found[1].from, 7u);
    // A store made afresh knows only the disk.
    const VersionStore restarted(folder());
    const auto items = restarted.read(key(), found[1]);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->lines(), linesOf({"[x] Bread", "Milk"}));
    EXPECT_EQ(filesIn(folder()).size(), 3u) << filesIn(folder()).join(u' ').toStdString();
    // The folder is the user's alone.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(VersionStoreTest, AVersionFileThatDoesNotMatchItsIndexIsNone)
{
    VersionStore store(folder());
    const std::vector<StoredVersion> found = writeTwo(store);
    ASSERT_EQ(found.size(), 2u);
    const QStringList names = filesIn(folder()).filter(QStringLiteral(".tkr"));
    ASSERT_EQ(names.size(), 2);
    for (const QString& name : names) {
        const QString path = QDir(folder()).filePath(name);
        QByteArray bytes = readBytes(path);
        bytes[1] = bytes[1] == 'B' ? 'b' : 'B'; // same size, other bytes
        writeBytes(path, bytes);
    }
    EXPECT_FALSE(store.read(key(), found[0]));
    QFile::resize(QDir(folder()).filePath(names[0]), 3);
    QFile::resize(QDir(folder()).filePath(names[1]), 3);
    EXPECT_FALSE(store.read(key(), found[1]));
}

TEST_F(VersionStoreTest, LinksInTheFolderAreNeitherFollowedNorRemoved)
{
    VersionStore store(folder());
    const std::vector<StoredVersion> found = writeTwo(store);
    ASSERT_EQ(found.size(), 2u);
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    writeBytes(other, "the user's own file");
    // Each of the store's files replaced by a link to that file, and one
    // where a writer takes its lock.
    ASSERT_TRUE(QFile::link(other, QDir(folder()).filePath(recoveryNamePrefix(key()) + QStringLiteral("lock"))));
    const QStringList names = filesIn(folder());
    for (const QString& name : names) {
        const QString path = QDir(folder()).filePath(name);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::link(other, path));
    }
    EXPECT_FALSE(store.read(key(), found[0]));
    EXPECT_TRUE(VersionStore(folder()).find(key()).empty());
    store.write(key(), {{found[1], KeptItems::of(linesOf({"x"}))}});
    store.prune({}, recovery());
    store.wait();
    EXPECT_FALSE(store.takeError().isEmpty());
    EXPECT_EQ(readBytes(other), QByteArray("the user's own file"));
    EXPECT_EQ(filesIn(folder()), names);
}

// Which documents keep their versions when the recent files change.
struct PruneCase {
    const char* name;
    bool recent;
    bool recovery;
    bool kept;
};

class VersionPrune : public VersionStoreTest, public ::testing::WithParamInterface<PruneCase> {};

TEST_P(VersionPrune, KeepsTheRecentAndTheRecoverable)
{
    VersionStore store(folder());
    ASSERT_EQ(writeTwo(store).size(), 2u);
    if (GetParam().recovery) {
        writeBytes(QDir(recovery()).filePath(recoveryBaseName(key(), QStringLiteral("1-ab")) + ".path"),
                   key().toUtf8());
        writeBytes(QDir(recovery()).filePath(recoveryBaseName(key(), QStringLiteral("1-ab")) + ".tkr"), "0x\r\n");
    }
    const QString other = dir.filePath(QStringLiteral("other.tkr"));
    store.prune(GetParam().recent ? QStringList{other, key()} : QStringList{other}, recovery());
    store.wait();
    EXPECT_EQ(VersionStore(folder()).find(key()).size(), GetParam().kept ? 2u : 0u);
    EXPECT_EQ(filesIn(folder()).size(), GetParam().kept ? 3u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Recent, VersionPrune,
                         ::testing::Values(PruneCase{"Recent", true, false, true},
                                           PruneCase{"RecoveryFileOnly", false, true, true},
                                           PruneCase{"Both", true, true, true},
                                           PruneCase{"Neither", false, false, false}),
                         [](const ::testing::TestParamInfo<PruneCase>& row) { return std::string(row.param.name); });

// The laptop ticks Bread and saves, and Tickora is closed. Meanwhile the
// desktop adds Eggs to the list both came from; the sync tool keeps the
// desktop's file and makes the laptop's version the conflict copy. Opened
// again, the laptop's Tickora finds the list both came from as the copy's
// base, unless the kept versions were damaged: then it knows none.
struct Restart {
    const char* name;
    std::function<void(const QString& folder)> damage;
    bool baseKnown;
};

class ConflictCopyAfterRestart : public VersionStoreTest, public ::testing::WithParamInterface<Restart> {};

TEST_P(ConflictCopyAfterRestart, FindsTheVersionBothCameFrom)
{
    writeBytes(key(), "0Bread\r\n0Milk\r\n");
    {
        ChecklistDocument laptop;
        laptop.setVersionStore(std::make_shared<VersionStore>(folder()));
        laptop.load(key());
        laptop.items()->Item(0)->setChecked(true);
        ASSERT_TRUE(laptop.save({}));
    }
    writeBytes(key(), "0Bread\r\n0Eggs\r\n0Milk\r\n");
    GetParam().damage(folder());

    ChecklistDocument reopened;
    reopened.setVersionStore(std::make_shared<VersionStore>(folder()));
    reopened.load(key());
    const std::optional<std::vector<DocumentLine>> base = reopened.baseOfCopy(linesOf({"[x] Bread", "Milk"}));
    ASSERT_EQ(base.has_value(), GetParam().baseKnown);
    if (base) {
        EXPECT_EQ(*base, linesOf({"Bread", "Milk"}));
        const MergeResult merged = mergeChecklists(*base, {linesOf({"Bread", "Eggs", "Milk"}), {}},
                                                   {linesOf({"[x] Bread", "Milk"}), {}}, SortMode::Alphabetical);
        EXPECT_EQ(merged.items, linesOf({"[x] Bread", "Eggs", "Milk"}));
    }
}

void spoilFiles(const QString& folder, const QString& ending, const QByteArray& bytes)
{
    for (const QString& name : QDir(folder).entryList({u'*' + ending}, QDir::Files))
        writeBytes(QDir(folder).filePath(name), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ConflictCopyAfterRestart,
    ::testing::Values(
        Restart{"Kept", [](const QString&) {}, true},
        Restart{"IndexDamaged", [](const QString& f) { spoilFiles(f, "index", "Tickora versions 1\n"); }, false},
        Restart{"VersionFilesDamaged", [](const QString& f) { spoilFiles(f, ".tkr", "0Bread\r\n"); }, false},
        Restart{"FolderGone", [](const QString& f) { QDir(f).removeRecursively(); }, false},
        Restart{"FolderUnreadable",
                [](const QString& f) {
                    QDir(f).removeRecursively();
                    writeBytes(f, "a file in place of the folder");
                },
                false}),
    [](const ::testing::TestParamInfo<Restart>& row) { return std::string(row.param.name); });

// Saved again and again, a document keeps a few versions, and the files of
// those it no longer keeps go.
TEST_F(VersionStoreTest, ManySavesKeepAFewVersionFiles)
{
    writeBytes(key(), "0a\r\n");
    auto store = std::make_shared<VersionStore>(folder());
    ChecklistDocument doc;
    doc.setVersionStore(store);
    doc.load(key());
    for (int i = 0; i < 10; ++i) {
        doc.insertItem(QStringLiteral("item %1").arg(i));
        ASSERT_TRUE(doc.save({}));
    }
    store->wait();
    const std::vector<StoredVersion> found = VersionStore(folder()).find(key());
    ASSERT_EQ(found.size(), 4u);
    for (std::size_t i = 1; i < found.size(); ++i)
        EXPECT_EQ(found[i].from, found[i - 1].id) << i;
    EXPECT_EQ(filesIn(folder()).size(), 5u) << filesIn(folder()).join(u' ').toStdString();
    const auto newest = VersionStore(folder()).read(key(), found.back());
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->items.size(), 11u);
}

// Saved under another name, a list starts a history of that file's own:
// none of the first file's versions is taken for one it came from.
TEST_F(VersionStoreTest, SavedUnderAnotherNameItTakesNoVersionOfTheFirst)
{
    writeBytes(key(), "0a\r\n");
    auto store = std::make_shared<VersionStore>(folder());
    ChecklistDocument doc;
    doc.setVersionStore(store);
    doc.load(key());
    doc.insertItem(QStringLiteral("b"));
    ASSERT_TRUE(doc.save({}));
    const QString other = dir.filePath(QStringLiteral("other.tkr"));
    doc.setFile(other);
    for (const char* caption : {"c", "d"}) {
        doc.insertItem(QString::fromLatin1(caption));
        ASSERT_TRUE(doc.save({}));
    }
    store->wait();
    const std::vector<StoredVersion> first = VersionStore(folder()).find(key());
    const std::vector<StoredVersion> second = VersionStore(folder()).find(other);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].from, 0u);
    EXPECT_EQ(second[1].from, second[0].id);
    for (const StoredVersion& v : first)
        EXPECT_NE(v.id, second[0].id);
}

// Two windows of one document, or two instances of the program, each with
// its store on the one folder: each write adds its versions to the index as
// the other left it, and the cap drops a save in the middle of a line first.
class TwoWriters : public VersionStoreTest {
protected:
    // A version of key() with `caption` as its one item.
    static VersionStore::Kept version(quint64 id, quint64 from, const char* caption)
    {
        StoredVersion v;
        v.id = id;
        v.from = from;
        v.count = 1;
        return {v, KeptItems::of(linesOf({QString::fromLatin1(caption)}))};
    }
    std::vector<std::pair<quint64, quint64>> listed() const
    {
        std::vector<std::pair<quint64, quint64>> out;
        const VersionStore reader(folder());
        for (const StoredVersion& v : reader.find(key())) {
            EXPECT_TRUE(reader.read(key(), v)) << "version " << v.id << " is not readable";
            out.emplace_back(v.id, v.from);
        }
        return out;
    }
};

TEST_F(TwoWriters, InterleavedSavesKeepEachOthersVersions)
{
    VersionStore a(folder()), b(folder());
    ASSERT_TRUE(a.find(key()).empty());
    ASSERT_TRUE(b.find(key()).empty());
    // Each read the file (1 and 2, as it was then) and saved from it.
    a.write(key(), {version(1, 0, "r1"), version(11, 1, "a1")});
    a.wait();
    b.write(key(), {version(2, 0, "r2"), version(21, 2, "b1")});
    b.wait();
    using Listed = std::vector<std::pair<quint64, quint64>>;
    EXPECT_EQ(listed(), (Listed{{1, 0}, {11, 1}, {2, 0}, {21, 2}}));
    a.write(key(), {version(1, 0, "r1"), version(11, 1, "a1"), version(12, 11, "a2")});
    a.wait();
    EXPECT_EQ(listed(), (Listed{{1, 0}, {2, 0}, {21, 2}, {12, 1}})) << "a1 dropped, a2 linked to what it came from";
    b.write(key(), {version(2, 0, "r2"), version(21, 2, "b1"), version(22, 21, "b2")});
    b.wait();
    EXPECT_EQ(listed(), (Listed{{1, 0}, {2, 0}, {12, 1}, {22, 2}}));
    // A version one writer dropped stays out, whoever still has it.
    a.write(key(), {version(1, 0, "r1"), version(12, 1, "a2"), version(13, 12, "a3")});
    a.wait();
    EXPECT_EQ(listed(), (Listed{{1, 0}, {2, 0}, {22, 2}, {13, 1}}));
    EXPECT_EQ(a.takeError(), QString());
    EXPECT_EQ(b.takeError(), QString());
    EXPECT_EQ(filesIn(folder()).size(), 5u) << filesIn(folder()).join(u' ').toStdString();
}

// Both writing at once, each on its own worker thread: the lock lets one
// read, merge and write at a time, so the last of each is there in the end.
TEST_F(TwoWriters, SavesAtOnceLoseNeithersLast)
{
    VersionStore a(folder()), b(folder());
    a.find(key());
    b.find(key());
    for (quint64 i = 1; i <= 30; ++i) {
        a.write(key(), {version(1, 0, "a"), version(100 + i, 1, "a")});
        b.write(key(), {version(2, 0, "b"), version(200 + i, 2, "b")});
        if (i % 3 == 0) {
            a.wait();
            b.wait();
        }
    }
    a.wait();
    b.wait();
    const std::vector<std::pair<quint64, quint64>> found = listed();
    EXPECT_LE(found.size(), kVersionsKeptPerDocument);
    for (const std::pair<quint64, quint64>& last : {std::pair<quint64, quint64>{130, 1}, {230, 2}}) {
        EXPECT_NE(std::find(found.begin(), found.end(), last), found.end()) << last.first;
    }
    EXPECT_EQ(a.takeError(), QString());
    EXPECT_EQ(b.takeError(), QString());
}

// Two documents open on one file, saving by turns, as two windows do: a
// conflict copy of either's last save finds its base after a restart.
TEST_F(TwoWriters, TwoDocumentsOnOneFileKeepBothLines)
{
    writeBytes(key(), "0Bread\r\n0Milk\r\n");
    {
        ChecklistDocument first, second;
        first.setVersionStore(std::make_shared<VersionStore>(folder()));
        second.setVersionStore(std::make_shared<VersionStore>(folder()));
        first.load(key());
        second.load(key());
        first.items()->Item(0)->setChecked(true);
        ASSERT_TRUE(first.save({}));
        second.insertItem(QStringLiteral("Tea"));
        second.endNaming();
        ASSERT_TRUE(second.save({}));
    }
    writeBytes(key(), "0Bread\r\n0Eggs\r\n0Milk\r\n");
    ChecklistDocument reopened;
    reopened.setVersionStore(std::make_shared<VersionStore>(folder()));
    reopened.load(key());
    for (const QStringList& copy : {QStringList{"[x] Bread", "Milk"}, QStringList{"Bread", "Milk", "Tea"}}) {
        EXPECT_EQ(reopened.baseOfCopy(linesOf(copy)), linesOf({"Bread", "Milk"})) << copy.join(", ").toStdString();
    }
}

// The laptop's side of the flows of a list edited on two machines: what its
// Tickora did, then the conflict copy that arrived. The base for merging the
// copy is the newest version both the copy and the list came from; one the
// other machine may never have had would make it seem to undo what it never
// saw.
class LaptopSide {
public:
    LaptopSide(const QString& folder, const QString& file) : m_folder(folder), m_file(file) { restart(); }
    ChecklistDocument& doc() { return *m_doc; }
    void tick(const QString& caption, bool checked = true)
    {
        for (int i = 0; i < m_doc->items()->Count(); ++i) {
            if (m_doc->items()->Item(i)->Caption() == caption)
                m_doc->items()->Item(i)->setChecked(checked);
        }
    }
    void add(const QString& caption)
    {
        m_doc->insertItem(caption);
        m_doc->endNaming();
    }
    void save() { ASSERT_TRUE(m_doc->save({})); }
    // The other machine's file arrives, and the window reads it.
    void reload(const QByteArray& bytes)
    {
        writeBytes(m_file, bytes);
        m_doc->load(m_file);
    }
    // Tickora closed and opened again, the file now holding `bytes` if given.
    void restart(const QByteArray& bytes = {})
    {
        m_doc.reset();
        if (!bytes.isEmpty())
            writeBytes(m_file, bytes);
        m_doc = std::make_unique<ChecklistDocument>();
        m_doc->setVersionStore(std::make_shared<VersionStore>(m_folder));
        m_doc->load(m_file);
    }

private:
    QString m_folder, m_file;
    std::unique_ptr<ChecklistDocument> m_doc;
};

const QByteArray kDesktops = "0Bread\r\n0Eggs\r\n0Milk\r\n"; // Eggs added to the first list

struct CopyFlow {
    const char* name;
    std::function<void(LaptopSide&)> laptop;
    QStringList copy;
    std::optional<QStringList> base;
    QStringList merged;
};

void PrintTo(const CopyFlow& flow, std::ostream* os) { *os << flow.name; }

class BaseOfACopy : public VersionStoreTest, public ::testing::WithParamInterface<CopyFlow> {};

TEST_P(BaseOfACopy, IsTheNewestVersionBothCameFrom)
{
    writeBytes(key(), "0Bread\r\n0Milk\r\n");
    LaptopSide laptop(folder(), key());
    GetParam().laptop(laptop);
    const std::vector<DocumentLine> copy = linesOf(GetParam().copy);
    const std::optional<std::vector<DocumentLine>> base = laptop.doc().baseOfCopy(copy);
    ASSERT_EQ(base.has_value(), GetParam().base.has_value());
    if (base) {
        EXPECT_EQ(*base, linesOf(*GetParam().base));
    }
    // The merge the window then makes of the copy.
    const MergeSide ours{laptop.doc().lines(), {}}, theirs{copy, {}};
    const MergeResult merged = base ? mergeChecklists(*base, ours, theirs, SortMode::Alphabetical)
                                    : mergeWithoutBase(ours, theirs, SortMode::Alphabetical);
    EXPECT_EQ(merged.items, linesOf(GetParam().merged));
}

INSTANTIATE_TEST_SUITE_P(
    Flows, BaseOfACopy,
    ::testing::Values(
        // The laptop ticks Bread and saves; the desktop adds Eggs; Syncthing
        // keeps the desktop's file and makes the laptop's the copy.
        CopyFlow{"DesktopKept",
                 [](LaptopSide& l) {
                     l.tick("Bread");
                     l.save();
                     l.reload(kDesktops);
                 },
                 {"[x] Bread", "Milk"},
                 QStringList{"Bread", "Milk"},
                 {"[x] Bread", "Eggs", "Milk"}},
        // Two saves while apart: the second came from the first, which the
        // desktop never had either.
        CopyFlow{"TwoSavesApartDesktopKept",
                 [](LaptopSide& l) {
                     l.tick("Bread");
                     l.save();
                     l.add("Rice");
                     l.save();
                     l.reload(kDesktops);
                 },
                 {"[x] Bread", "Milk", "Rice"},
                 QStringList{"Bread", "Milk"},
                 {"[x] Bread", "Eggs", "Milk", "Rice"}},
        // The laptop's file kept: the desktop's version is the copy.
        CopyFlow{"TwoSavesApartLaptopKept",
                 [](LaptopSide& l) {
                     l.tick("Bread");
                     l.save();
                     l.add("Rice");
                     l.save();
                 },
                 {"Bread", "Eggs", "Milk"},
                 QStringList{"Bread", "Milk"},
                 {"[x] Bread", "Eggs", "Milk", "Rice"}},
        // Tickora closed after the saves; opened again on the desktop's file.
        CopyFlow{"TwoSavesApartAcrossARestart",
                 [](LaptopSide& l) {
                     l.tick("Bread");
                     l.save();
                     l.add("Rice");
                     l.save();
                     l.restart(kDesktops);
                 },
                 {"[x] Bread", "Milk", "Rice"},
                 QStringList{"Bread", "Milk"},
                 {"[x] Bread", "Eggs", "Milk", "Rice"}},
        // More saves than versions are kept: the line keeps its start.
        CopyFlow{"ManySavesApart",
                 [](LaptopSide& l) {
                     for (const char* caption : {"Rice", "Salt", "Tea", "Oil", "Jam"}) {
                         l.add(QString::fromLatin1(caption));
                         l.save();
                     }
                     l.reload(kDesktops);
                 },
                 {"Bread", "Jam", "Milk", "Oil", "Rice", "Salt", "Tea"},
                 QStringList{"Bread", "Milk"},
                 {"Bread", "Eggs", "Jam", "Milk", "Oil", "Rice", "Salt", "Tea"}},
        // The machines met in between (the desktop's list read here): the
        // line starts there, and the copy does not bring Eggs back.
        CopyFlow{"MetInBetween",
                 [](LaptopSide& l) {
                     l.reload(kDesktops);
                     l.tick("Bread");
                     l.save();
                     l.reload("0Bread\r\n0Milk\r\n0Tea\r\n"); // the desktop removed Eggs, added Tea
                 },
                 {"[x] Bread", "Eggs", "Milk"},
                 QStringList{"Bread", "Eggs", "Milk"},
                 {"[x] Bread", "Milk", "Tea"}},
        // The copy is a version the list came from: it brings nothing, and
        // the untick since holds.
        CopyFlow{"CopyOfAVersionTheListCameFrom",
                 [](LaptopSide& l) {
                     l.tick("Bread");
                     l.save();
                     l.add("Rice");
                     l.tick("Bread", false);
                     l.save();
                 },
                 {"[x] Bread", "Milk"},
                 QStringList{"[x] Bread", "Milk"},
                 {"Bread", "Milk", "Rice"}},
        // Only read here: nothing tells where the copy came from.
        CopyFlow{"OnlyRead", [](LaptopSide&) {}, {"[x] Bread", "Tea"}, std::nullopt, {"[x] Bread", "Milk", "Tea"}}),
    [](const ::testing::TestParamInfo<CopyFlow>& row) { return std::string(row.param.name); });

} // namespace
