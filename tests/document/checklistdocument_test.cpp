// The document without a window: load, save and New replace what they
// should as one step and announce it; the mark and the sort mode are
// announced once per change; the order follows the mode.
#include "ShownItems.h"
#include "TestFiles.h"
#include "document/ChecklistDocument.h"
#include "document/RecoveryFormat.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

using testsupport::shown;

void fill(ChecklistDocument& doc, const QStringList& entries)
{
    doc.replaceItems(int(entries.size()), [&](int i, ListItem* item) {
        const bool checked = entries[i].startsWith(QLatin1String("[x] "));
        item->setCaption(checked ? entries[i].mid(4) : entries[i]);
        item->setChecked(checked);
    });
}

// Answers every question of the session with `answer`; Save as chooses `chosen`.
ChecklistDocument::Ui answering(DocumentSession::Answer answer, const QString& chosen = {})
{
    ChecklistDocument::Ui ui;
    ui.askSaveChanges = [answer](const QString&) { return answer; };
    ui.askOverwrite = [answer](const QString&) { return answer; };
    ui.chooseFileName = [chosen](const QString&) -> std::optional<QString> {
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    };
    return ui;
}

class ChecklistDocumentTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ChecklistDocument doc;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(ChecklistDocumentTest, LoadReplacesTheItemsAndTellsOnceInOrder)
{
    fill(doc, {"old"});
    doc.setModified(true);
    const QString file = path("shop.tkr");
    writeBytes(file, "1Milk\r\n0Bread\r\n");
    QStringList told;
    QObject::connect(&doc, &ChecklistDocument::fileChanged,
                     [&](const QString& f) { told << "file " + QFileInfo(f).fileName(); });
    QObject::connect(&doc, &ChecklistDocument::modifiedChanged, [&](bool m) { told << (m ? "modified" : "clean"); });
    QObject::connect(&doc, &ChecklistDocument::loaded, [&](const QString&, const FileStamp&) { told << "loaded"; });
    QObject::connect(&doc, &ChecklistDocument::itemsReplaced, [&] { told << "replaced"; });
    doc.load(file);
    EXPECT_EQ(told, (QStringList{"file shop.tkr", "clean", "loaded", "replaced"}));
    doc.putInOrder();
    EXPECT_EQ(shown(doc), (QStringList{"Bread", "[x] Milk"}));
    EXPECT_EQ(doc.file(), file);
    EXPECT_FALSE(doc.history().canUndo()) << "a load is no step to undo";
}

namespace {

// Lines as shown(): "[x] " marks a checked item.
QByteArray documentBytes(const QStringList& entries)
{
    QByteArray bytes;
    for (const QString& entry : entries) {
        const bool checked = entry.startsWith(QLatin1String("[x] "));
        bytes += (checked ? "1" : "0") + (checked ? entry.mid(4) : entry).toUtf8() + "\r\n";
    }
    return bytes;
}

// The order a full sort gives: by caption, then by group, each stable.
QStringList fullySorted(QStringList entries, SortMode mode)
{
    const auto caption = [](const QString& e) { return e.startsWith(QLatin1String("[x] ")) ? e.mid(4) : e; };
    const auto checked = [](const QString& e) { return e.startsWith(QLatin1String("[x] ")); };
    for (const bool presort : {true, false})
        std::stable_sort(entries.begin(), entries.end(), [&](const QString& a, const QString& b) {
            return compareItems(mode, presort, caption(a), checked(a), caption(b), checked(b)) < 0;
        });
    return entries;
}

} // namespace

// However the file's lines stand, the items open in the order a full sort
// gives, the order is kept as after one, and the base stays the file as read.
TEST_F(ChecklistDocumentTest, OpenGivesTheOrderOfAFullSortFromAnyFile)
{
    const QStringList lists[] = {
        {"Milk", "[x] bread", "eggs", "[x] Apples", "butter", "[x] cheese", "Zucchini", "[x] tea"},
        // Equal captions and letter-case twins, in both groups.
        {"milk", "[x] Milk", "MILK", "milk", "[x] milk", "Bread", "bread"},
        // Long equal beginnings, told apart only far in, by letter case too.
        {"buy milk and bread at the corner 10", "[x] buy milk and bread at the corner 2",
         "Buy milk and bread at the corner 1", "buy milk and bread at the corner!",
         "BUY MILK AND BREAD AT THE CORNER 2"},
        // Captions beyond Latin-1 and beyond ASCII among plain ones.
        {u"\u00E9clair"_qs, "Eclair", "[x] zebra", u"[x] \u00E9t\u00E9"_qs, u"\u03A9mega"_qs, "omega", ""},
        {},
    };
    const SortMode modes[] = {SortMode::Alphabetical, SortMode::UncheckedFirst, SortMode::CheckedFirst};
    for (const QStringList& list : lists) {
        for (const SortMode mode : modes) {
            const QStringList saved = fullySorted(list, mode);
            QStringList files[] = {saved, fullySorted(list, SortMode(((int(mode) + 1) % 3))), list, saved};
            // In order but at one place: two neighbours in the middle traded.
            if (files[3].size() >= 4)
                files[3].swapItemsAt(files[3].size() / 2 - 1, files[3].size() / 2);
            for (const QStringList& lines : files) {
                const QString file = path("list.tkr");
                writeBytes(file, documentBytes(lines));
                doc.setSortMode(mode);
                doc.load(file);
                doc.putInOrder();
                const std::string what = lines.join(u'|').toStdString() + " mode " + std::to_string(int(mode));
                EXPECT_EQ(shown(doc), fullySorted(lines, mode)) << what;
                doc.items()->checkInvariant();
                const auto base = doc.mergeSnapshot()->base;
                ASSERT_TRUE(base);
                EXPECT_EQ(base->lines(), readDocument(file)) << what;
                // Kept as after a full sort: each switch gives what a full
                // sort of the order before it gives.
                for (const SortMode next : modes) {
                    const QStringList before = shown(doc);
                    doc.setSortMode(next);
                    doc.putInOrder();
                    EXPECT_EQ(shown(doc), fullySorted(before, next)) << what << " then " << int(next);
                    doc.items()->checkInvariant();
                }
            }
        }
    }
}

TEST_F(ChecklistDocumentTest, FailedLoadKeepsTheDocument)
{
    fill(doc, {"kept"});
    doc.setModified(true);
    QSignalSpy failed(&doc, &ChecklistDocument::loadFailed);
    QSignalSpy replaced(&doc, &ChecklistDocument::itemsReplaced);
    EXPECT_ANY_THROW(doc.load(path("missing.tkr")));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_EQ(shown(doc), QStringList{"kept"});
    EXPECT_TRUE(doc.isModified());
    EXPECT_TRUE(doc.isUntitled());
}

// Save, Save as, the question before a drop and New, from a modified
// untitled document with one item.
struct SaveCase {
    const char* name;
    std::function<bool(ChecklistDocument&, const QString& chosen)> command;
    DocumentSession::Answer answer;
    bool chooses;          // the Save as dialog gives a file
    bool result;           // what the command returns (true for New)
    const char* fileAfter; // "" for the untitled one
    bool modifiedAfter;
    int saved; // saved() told
    int items; // items left
};

const SaveCase kSaveCases[] = {
    {"SaveUntitledAsks",
     [](ChecklistDocument& d, const QString& c) { return d.save(answering(DocumentSession::Answer::Yes, c)); },
     DocumentSession::Answer::Yes, true, true, "new.tkr", false, 1, 1},
    {"SaveAsCancelled",
     [](ChecklistDocument& d, const QString&) { return d.saveAs(answering(DocumentSession::Answer::Yes)); },
     DocumentSession::Answer::Yes, false, false, "", true, 0, 1},
    {"DiscardSavingFirst",
     [](ChecklistDocument& d, const QString& c) { return d.mayDiscard(answering(DocumentSession::Answer::Yes, c)); },
     DocumentSession::Answer::Yes, true, true, "new.tkr", false, 1, 1},
    {"DiscardNotSaving",
     [](ChecklistDocument& d, const QString&) { return d.mayDiscard(answering(DocumentSession::Answer::No)); },
     DocumentSession::Answer::No, false, true, "", true, 0, 1},
    {"DiscardCancelled",
     [](ChecklistDocument& d, const QString&) { return d.mayDiscard(answering(DocumentSession::Answer::Cancel)); },
     DocumentSession::Answer::Cancel, false, false, "", true, 0, 1},
    {"New",
     [](ChecklistDocument& d, const QString&) {
         d.clear();
         return true;
     },
     DocumentSession::Answer::Cancel, false, true, "", false, 0, 0},
};

class ChecklistDocumentSave : public ChecklistDocumentTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(ChecklistDocumentSave, FileMarkAndSignals)
{
    const SaveCase& c = GetParam();
    fill(doc, {"Milk"});
    doc.setModified(true);
    QSignalSpy modified(&doc, &ChecklistDocument::modifiedChanged);
    QSignalSpy file(&doc, &ChecklistDocument::fileChanged);
    QSignalSpy saved(&doc, &ChecklistDocument::saved);
    const QString chosen = c.chooses ? path("new.tkr") : QString();
    EXPECT_EQ(c.command(doc, chosen), c.result);
    const QString fileAfter = *c.fileAfter ? path(QString::fromLatin1(c.fileAfter)) : DocumentSession::Untitled;
    EXPECT_EQ(doc.file(), fileAfter);
    EXPECT_EQ(doc.isModified(), c.modifiedAfter);
    EXPECT_EQ(saved.count(), c.saved);
    EXPECT_EQ(modified.count(), c.modifiedAfter ? 0 : 1) << "told once, and only when it changed";
    EXPECT_EQ(file.count(), *c.fileAfter ? 1 : 0);
    EXPECT_EQ(doc.items()->Count(), c.items);
    if (c.saved) {
        EXPECT_EQ(readBytes(fileAfter), QByteArray("0Milk\r\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ChecklistDocumentSave, ::testing::ValuesIn(kSaveCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ChecklistDocumentTest, FailedWriteKeepsTheMarkAndTells)
{
    fill(doc, {"Milk"});
    doc.setModified(true);
    QSignalSpy failed(&doc, &ChecklistDocument::saveFailed);
    EXPECT_ANY_THROW(doc.saveAs(answering(DocumentSession::Answer::Yes, path("no/such/folder.tkr"))));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(doc.isModified());
}

TEST_F(ChecklistDocumentTest, TheSortModeIsToldOnceAndGivesTheOrder)
{
    fill(doc, {"b", "[x] a", "c", "[x] d"});
    doc.putInOrder();
    EXPECT_EQ(shown(doc), (QStringList{"[x] a", "b", "c", "[x] d"}));
    QSignalSpy mode(&doc, &ChecklistDocument::sortModeChanged);
    for (const auto& [sort, order] : {std::pair{SortMode::UncheckedFirst, QStringList{"b", "c", "[x] a", "[x] d"}},
                                      std::pair{SortMode::UncheckedFirst, QStringList{"b", "c", "[x] a", "[x] d"}},
                                      std::pair{SortMode::CheckedFirst, QStringList{"[x] a", "[x] d", "b", "c"}},
                                      std::pair{SortMode::Alphabetical, QStringList{"[x] a", "b", "c", "[x] d"}}}) {
        doc.setSortMode(sort);
        doc.putInOrder();
        EXPECT_EQ(shown(doc), order);
    }
    EXPECT_EQ(mode.count(), 3) << "setting the mode it has tells nothing";
}

// What changes the document: each command and a tick is one step and marks
// it; items filled as a load fills them are neither.
TEST_F(ChecklistDocumentTest, CommandsAndTicksMarkTheDocumentAndFillsDoNot)
{
    const struct {
        const char* name;
        std::function<void(ChecklistDocument&)> change;
        bool marks;
    } cases[] = {
        {"tick", [](ChecklistDocument& d) { d.items()->Item(0)->setChecked(true); }, true},
        {"insert",
         [](ChecklistDocument& d) {
             d.insertItem(QStringLiteral("New Item"));
             d.endNaming();
         },
         true},
        {"remove", [](ChecklistDocument& d) { d.removeItem(d.items()->Item(0)); }, true},
        {"rename",
         [](ChecklistDocument& d) {
             ListItem* item = d.items()->Item(0);
             d.renaming(item, QStringLiteral("z"));
             item->setCaption(QStringLiteral("z"));
         },
         true},
        {"uncheck all", [](ChecklistDocument& d) { d.uncheckAll(); }, true},
        {"append", [](ChecklistDocument& d) { d.appendItems(1, [](int, ListItem* i) { i->setChecked(true); }); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(doc, {"a", "[x] b"});
        doc.setModified(false);
        ASSERT_EQ(doc.history().count(), 0);
        QSignalSpy modified(&doc, &ChecklistDocument::modifiedChanged);
        c.change(doc);
        EXPECT_EQ(doc.isModified(), c.marks);
        EXPECT_EQ(modified.count(), c.marks ? 1 : 0);
        EXPECT_EQ(doc.history().count(), c.marks ? 1 : 0);
    }
}

TEST_F(ChecklistDocumentTest, RecoveredItemsAreTheUnsavedChangesOfTheirDocument)
{
    const QString data = path("recovered.tkr");
    writeBytes(data, "0tea\r\n1milk\r\n");
    QSignalSpy replaced(&doc, &ChecklistDocument::itemsReplaced);
    doc.recover(readRecoveryFile(data).items, path("shop.tkr"));
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(doc.file(), path("shop.tkr"));
    EXPECT_TRUE(doc.isModified());
    doc.items()->Item(0)->setChecked(!doc.items()->Item(0)->Checked());
    doc.undo();
    EXPECT_TRUE(doc.isModified()) << "no state of the history is the file's";
}

TEST_F(ChecklistDocumentTest, UndoBackToTheSavedItemsClearsTheMark)
{
    const QString file = path("list.tkr");
    writeBytes(file, "0a\r\n");
    doc.load(file);
    ListItem* item = doc.items()->Item(0);
    item->setChecked(true); // a tick: a change of the document and a step
    EXPECT_TRUE(doc.isModified());
    doc.undo();
    EXPECT_FALSE(doc.isModified());
    doc.redo();
    EXPECT_TRUE(doc.isModified());
    doc.removeItem(doc.items()->Item(0));
    EXPECT_EQ(doc.items()->Count(), 0);
    doc.undo();
    doc.undo();
    EXPECT_EQ(shown(doc), QStringList{"a"});
    EXPECT_FALSE(doc.isModified());
}

// A sync tool that set our last write aside as a copy put a file there that
// came from the version that write came from. Only that write, and only
// while nothing was read or merged after it, tells so.
TEST_F(ChecklistDocumentTest, AWriteSetAsideGivesTheVersionItCameFrom)
{
    const QString file = path("list.tkr");
    writeBytes(file, "0Bread\r\n0Milk\r\n");
    doc.load(file);
    EXPECT_EQ(doc.baseSetAside({{"Bread", false}, {"Milk", false}}), std::nullopt) << "read, not written here";
    doc.items()->Item(0)->setChecked(true);
    ASSERT_TRUE(doc.save(answering(DocumentSession::Answer::Yes)));

    const std::vector<DocumentLine> original{{"Bread", false}, {"Milk", false}};
    EXPECT_EQ(doc.baseSetAside({{"Milk", false}, {"Bread", true}}), original) << "in any order";
    EXPECT_EQ(doc.baseSetAside({{"Bread", true}}), std::nullopt);
    EXPECT_EQ(doc.baseSetAside({{"Bread", false}, {"Milk", false}}), std::nullopt) << "not the write";

    const std::vector<DocumentLine> theirs{{"Bread", true}, {"Eggs", false}, {"Milk", false}};
    doc.applyMerge(theirs, theirs);
    EXPECT_EQ(doc.baseSetAside({{"Bread", true}, {"Milk", false}}), std::nullopt) << "a file merged since";
    ASSERT_TRUE(doc.save(answering(DocumentSession::Answer::Yes)));
    EXPECT_NE(doc.baseSetAside(theirs), std::nullopt);
    doc.load(file);
    EXPECT_EQ(doc.baseSetAside(theirs), std::nullopt) << "read since";
}

// Two saves while the machines were apart, the last set aside: the file put
// in its place came from the version before both, not from the first save.
TEST_F(ChecklistDocumentTest, TwoWritesSetAsideGiveTheVersionBeforeBoth)
{
    const QString file = path("list.tkr");
    writeBytes(file, "0Bread\r\n0Milk\r\n");
    doc.load(file);
    doc.items()->Item(0)->setChecked(true);
    ASSERT_TRUE(doc.save(answering(DocumentSession::Answer::Yes)));
    doc.insertItem(QStringLiteral("Rice"));
    doc.endNaming();
    ASSERT_TRUE(doc.save(answering(DocumentSession::Answer::Yes)));
    const std::vector<DocumentLine> original{{"Bread", false}, {"Milk", false}};
    EXPECT_EQ(doc.baseSetAside({{"Bread", true}, {"Milk", false}, {"Rice", false}}), original);
}

} // namespace
