// Save written on a worker: the items are copied as Save is asked for, and
// the file holds that copy once the write ends, whatever was done meanwhile.
// Edits made during the write are kept and leave the document modified; a
// write that fails keeps the old file and the mark and says why; a second
// Save during the write is written after it, with the items as they are
// then. The worker is held before each write until the test lets it go.
#include "ShownItems.h"
#include "TestFiles.h"
#include "WriterGate.h"
#include "core/Exceptions.h"
#include "document/ChecklistDocument.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::shown;

ListItem* called(ChecklistDocument& doc, const QString& caption)
{
    for (int i = 0; i < doc.items()->Count(); ++i) {
        if (doc.items()->Item(i)->Caption() == caption)
            return doc.items()->Item(i);
    }
    ADD_FAILURE() << "no item " << caption.toStdString();
    return doc.items()->Item(0);
}

class BackgroundSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = path("shop.tkr");
        writeBytes(file, "0Bread\r\n0Milk\r\n");
        doc.load(file);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Save may overwrite the file without asking: nothing else wrote it.
    static ChecklistDocument::Ui ui() { return {}; }

    QTemporaryDir dir;
    ChecklistDocument doc;
    QString file;
};

TEST_F(BackgroundSave, EditsDuringTheWriteAreKeptAndLeaveTheDocumentModified)
{
    called(doc, "Bread")->setChecked(true); // the change saved
    WriterGate gate(doc);
    QSignalSpy saved(&doc, &ChecklistDocument::saved);
    ASSERT_TRUE(doc.startSave(ui()));
    EXPECT_TRUE(doc.isSaving());
    // While the file is written: a tick, a new item and a rename.
    called(doc, "Milk")->setChecked(true);
    doc.insertItem(QStringLiteral("Tea"));
    doc.endNaming();
    doc.renaming(called(doc, "Bread"), QStringLiteral("Rolls"));
    called(doc, "Bread")->setCaption(QStringLiteral("Rolls"));
    EXPECT_EQ(readBytes(file), "0Bread\r\n0Milk\r\n") << "the worker is held before the write";
    EXPECT_TRUE(saved.isEmpty());
    gate.open();
    doc.finishSave();

    EXPECT_FALSE(doc.isSaving());
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(readBytes(file), "1Bread\r\n0Milk\r\n") << "the items as Save found them";
    EXPECT_EQ(shown(doc), (QStringList{"[x] Rolls", "[x] Milk", "Tea"})) << "the edits are kept";
    EXPECT_TRUE(doc.isModified());
    // The file written is the base a merge starts from, and the rename made
    // since is ours: their untick of Bread is Rolls' untick.
    const MergeResult merged = doc.mergeWith({{"Bread", false}, {"Milk", false}, {"Jam", false}});
    QStringList lines;
    for (const DocumentLine& line : merged.items)
        lines << (line.checked ? "[x] " : "") + line.caption;
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"Jam", "Rolls", "Tea", "[x] Milk"}));

    // Undone back to the state written, the document is unmodified; before
    // it (the file as loaded) and after it, it is modified.
    const struct {
        bool undo;
        bool modified;
    } steps[] = {{true, true}, {true, true}, {true, false}, {true, true}, {false, false}, {false, true}};
    for (const auto& step : steps) {
        if (step.undo)
            doc.undo();
        else
            doc.redo();
        EXPECT_EQ(doc.isModified(), step.modified) << shown(doc).join(',').toStdString();
    }
}

TEST_F(BackgroundSave, UndoingPastTheStateWrittenAndChangingLeavesNoStateUnmodified)
{
    called(doc, "Bread")->setChecked(true);
    WriterGate gate(doc);
    ASSERT_TRUE(doc.startSave(ui()));
    doc.undo(); // back at the file as loaded, which it still is
    EXPECT_FALSE(doc.isModified());
    called(doc, "Milk")->setChecked(true); // the tick the file gets is undone for good
    gate.open();
    doc.finishSave();
    EXPECT_EQ(readBytes(file), "1Bread\r\n0Milk\r\n");
    EXPECT_TRUE(doc.isModified());
    doc.undo();
    EXPECT_EQ(shown(doc), (QStringList{"Bread", "Milk"}));
    EXPECT_TRUE(doc.isModified()) << "the file holds neither state any more";
}

TEST_F(BackgroundSave, ASaveDuringTheWriteWritesTheLastStateAfterIt)
{
    WriterGate gate(doc);
    QSignalSpy saved(&doc, &ChecklistDocument::saved);
    called(doc, "Bread")->setChecked(true);
    ASSERT_TRUE(doc.startSave(ui()));
    called(doc, "Milk")->setChecked(true);
    ASSERT_TRUE(doc.startSave(ui())); // taken after the first
    doc.insertItem(QStringLiteral("Tea"));
    doc.endNaming();
    gate.open();
    doc.finishSave();
    EXPECT_EQ(saved.count(), 2);
    EXPECT_EQ(readBytes(file), "1Bread\r\n1Milk\r\n0Tea\r\n");
    EXPECT_FALSE(doc.isModified());
    EXPECT_FALSE(doc.isSaving());
}

TEST_F(BackgroundSave, TheOutcomeIsToldOnlyOnceTheWriteHasEnded)
{
    called(doc, "Bread")->setChecked(true);
    WriterGate gate(doc);
    QSignalSpy saved(&doc, &ChecklistDocument::saved);
    QSignalSpy ended(&doc, &ChecklistDocument::saveEnded);
    ASSERT_TRUE(doc.startSave(ui()));
    doc.endSave(); // still held: nothing to tell
    EXPECT_TRUE(doc.isSaving());
    EXPECT_TRUE(doc.isModified());
    gate.open();
    // Told on the document's thread as the write returns, which may be a
    // moment before the worker has set its outcome: endSave takes it all the same.
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_TRUE(saved.isEmpty()) << "told by endSave";
    doc.endSave();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(doc.isModified());
    EXPECT_FALSE(doc.isSaving());
}

// A write that fails leaves the file, keeps the mark, drops a Save taken
// after it and throws why, as a save that fails at once does.
struct FailedWriteCase {
    const char* name;
    // Puts the obstacle in the way, in the test's folder; the document is
    // then saved as `target` there.
    std::function<void(const QDir& folder)> obstruct;
    const char* target;
    const char* message; // %1: the target's path
};

class FailedBackgroundSave : public BackgroundSave, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedBackgroundSave, KeepsTheOldFileAndTheMarkAndSaysWhy)
{
    const FailedWriteCase& c = GetParam();
    called(doc, "Bread")->setChecked(true);
    const QDir folder(dir.path());
    const QString target = folder.filePath(c.target);
    doc.setFile(target);
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7755)); // the child reaches it
    c.obstruct(folder);
    const QDir targetFolder = QFileInfo(target).dir();
    const QStringList entries = targetFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QByteArray bytes = QFileInfo(target).isFile() ? readBytes(target) : QByteArray();
    const std::string result = inChild([&] {
        QSignalSpy failed(&doc, &ChecklistDocument::saveFailed);
        QSignalSpy saved(&doc, &ChecklistDocument::saved);
        WriterGate gate(doc);
        if (!doc.startSave(ui()))
            return std::string("not started");
        called(doc, "Milk")->setChecked(true);
        doc.startSave(ui()); // dropped with the failure
        gate.open();
        QString outcome;
        try {
            doc.finishSave();
            outcome = QStringLiteral("written");
        } catch (const Exception& e) {
            outcome = e.Message();
        }
        outcome += QStringLiteral(" | failed %1, saved %2").arg(failed.count()).arg(saved.count());
        outcome += doc.isModified() ? QStringLiteral(" | modified") : QStringLiteral(" | clean");
        outcome += doc.isSaving() ? QStringLiteral(" | saving") : QString();
        return outcome.toStdString();
    });
    EXPECT_EQ(result, QString::fromUtf8(c.message).arg(target).toStdString() + " | failed 1, saved 0 | modified");
    EXPECT_EQ(targetFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries) << "nothing left behind";
    if (QFileInfo(target).isFile()) {
        EXPECT_EQ(readBytes(target), bytes);
    }
    QFile::setPermissions(folder.filePath("locked"), QFile::Permissions(0x7755));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedBackgroundSave,
                         ::testing::Values(FailedWriteCase{"ReadOnlyFolder",
                                                           [](const QDir& folder) {
                                                               ASSERT_TRUE(folder.mkdir("locked"));
                                                               QFile::setPermissions(folder.filePath("locked"),
                                                                                     QFile::Permissions(0x5555));
                                                           },
                                                           "locked/shop.tkr",
                                                           "Cannot create file %1 (permission denied)"},
                                           FailedWriteCase{"FolderInPlaceOfTheFile",
                                                           [](const QDir& folder) {
                                                               ASSERT_TRUE(QFile::remove(folder.filePath("shop.tkr")));
                                                               ASSERT_TRUE(folder.mkdir("shop.tkr"));
                                                           },
                                                           "shop.tkr", "Cannot create file %1 (is a directory)"}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
