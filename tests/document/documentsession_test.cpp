// The decisions of Save, Save as and the save-changes question, without a window.
#include "TestFiles.h"
#include "document/DocumentSession.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
using Answer = DocumentSession::Answer;
using Outcome = DocumentSession::SaveOutcome;

// Runs the session's save, saveAs and mayDiscard against scripted user answers. Each table row
// gives the state before, the answers and the expected end. The test builds a Ui from callbacks
// that return those answers and append one letter per question, so the order of questions can be
// compared as a string. The write callback only counts and may throw; it puts nothing on disk.
// Afterwards the result, the questions, the write count and the session's file and modified mark
// are all checked.
enum class Command { Save, SaveAs, MayDiscard };

struct Case {
    // Becomes the test's name unchanged, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    Command command;
    const char* file; // the document's file before; "" for the untitled one
    bool modified;
    // Rows that never reach this question hold Cancel as a filler; a question asked unexpectedly
    // still shows up in the letter string.
    Answer saveChanges; // the answer to the save-changes question, if asked
    // nullptr and "" differ here: nullptr cancels the dialog, while an empty name would be turned
    // into the untitled document.
    const char* chosen; // what the Save as dialog gives; nullptr for Cancel
    Answer overwrite;   // the answer to "OK to overwrite", if asked
    bool writeFails;
    // expected
    const char* result;    // "written", "cancelled", "go on", "stay" or "throws"
    const char* questions; // the questions asked, in order: S(ave changes), D(ialog), O(verwrite), W (write over a
                           // changed file)
    int writes;            // files written (a failing write counts)
    // A failed Save as still ends on the new name, because the session switches files before it
    // writes; only the modified mark stays set.
    const char* fileAfter; // "" for the untitled one
    // Answering No lets the caller go on but leaves the mark set: mayDiscard itself does not clear
    // it.
    bool modifiedAfter;
    // Whether Save may write over the file another program changed: "yes",
    // "no", or nullptr for a session that does not ask (W when asked).
    const char* overwriteTheirs = nullptr;
};

// "old.tkr" and "taken.tkr" exist in the folder; "new.tkr" does not.
const Case kCases[] = {
    // Save
    {"SaveNamedWrites", Command::Save, "old.tkr", true, Answer::Cancel, nullptr, Answer::Cancel, false, "written", "",
     1, "old.tkr", false},
    {"SaveUntitledAsks", Command::Save, "", true, Answer::Cancel, "new.tkr", Answer::Cancel, false, "written", "D", 1,
     "new.tkr", false},
    {"SaveUntitledDialogCancelledKeepsMark", Command::Save, "", true, Answer::Cancel, nullptr, Answer::Cancel, false,
     "cancelled", "D", 0, "", true},
    {"SaveFailureKeepsMark", Command::Save, "old.tkr", true, Answer::Cancel, nullptr, Answer::Cancel, true, "throws",
     "", 1, "old.tkr", true},
    {"SaveUnmodifiedStillWrites", Command::Save, "old.tkr", false, Answer::Cancel, nullptr, Answer::Cancel, false,
     "written", "", 1, "old.tkr", false},
    // Save as
    {"SaveAsNewFile", Command::SaveAs, "old.tkr", true, Answer::Cancel, "new.tkr", Answer::Cancel, false, "written",
     "D", 1, "new.tkr", false},
    {"SaveAsOverwriteYes", Command::SaveAs, "old.tkr", true, Answer::Cancel, "taken.tkr", Answer::Yes, false, "written",
     "DO", 1, "taken.tkr", false},
    {"SaveAsOverwriteNo", Command::SaveAs, "old.tkr", true, Answer::Cancel, "taken.tkr", Answer::No, false, "cancelled",
     "DO", 0, "old.tkr", true},
    {"SaveAsOverwriteCancel", Command::SaveAs, "old.tkr", true, Answer::Cancel, "taken.tkr", Answer::Cancel, false,
     "cancelled", "DO", 0, "old.tkr", true},
    {"SaveAsDialogCancelled", Command::SaveAs, "old.tkr", true, Answer::Cancel, nullptr, Answer::Cancel, false,
     "cancelled", "D", 0, "old.tkr", true},
    {"SaveAsFailureTakesNewNameKeepsMark", Command::SaveAs, "old.tkr", true, Answer::Cancel, "new.tkr", Answer::Cancel,
     true, "throws", "D", 1, "new.tkr", true},
    // The save-changes question
    {"NothingUnsavedAsksNothing", Command::MayDiscard, "old.tkr", false, Answer::Cancel, nullptr, Answer::Cancel, false,
     "go on", "", 0, "old.tkr", false},
    {"AnswerNoDropsChanges", Command::MayDiscard, "old.tkr", true, Answer::No, nullptr, Answer::Cancel, false, "go on",
     "S", 0, "old.tkr", true},
    {"AnswerCancelStays", Command::MayDiscard, "old.tkr", true, Answer::Cancel, nullptr, Answer::Cancel, false, "stay",
     "S", 0, "old.tkr", true},
    {"AnswerYesSaves", Command::MayDiscard, "old.tkr", true, Answer::Yes, nullptr, Answer::Cancel, false, "go on", "S",
     1, "old.tkr", false},
    {"AnswerYesUntitledThenSaveAs", Command::MayDiscard, "", true, Answer::Yes, "new.tkr", Answer::Cancel, false,
     "go on", "SD", 1, "new.tkr", false},
    // Cancelling the Save as dialog must not let the changes go.
    {"AnswerYesButSaveAsCancelledStays", Command::MayDiscard, "", true, Answer::Yes, nullptr, Answer::Cancel, false,
     "stay", "SD", 0, "", true},
    {"AnswerYesButOverwriteRefusedStays", Command::MayDiscard, "", true, Answer::Yes, "taken.tkr", Answer::No, false,
     "stay", "SDO", 0, "", true},
    {"AnswerYesButWriteFailsThrows", Command::MayDiscard, "old.tkr", true, Answer::Yes, nullptr, Answer::Cancel, true,
     "throws", "S", 1, "old.tkr", true},
    // The file changed on disk: only Save over the document's own file asks.
    {"SaveOverChangedFileRefused", Command::Save, "old.tkr", true, Answer::Cancel, nullptr, Answer::Cancel, false,
     "cancelled", "W", 0, "old.tkr", true, "no"},
    {"SaveOverChangedFileAllowed", Command::Save, "old.tkr", true, Answer::Cancel, nullptr, Answer::Cancel, false,
     "written", "W", 1, "old.tkr", false, "yes"},
    {"AnswerYesButChangedFileKeptStays", Command::MayDiscard, "old.tkr", true, Answer::Yes, nullptr, Answer::Cancel,
     false, "stay", "SW", 0, "old.tkr", true, "no"},
    {"SaveUntitledAsksNothingOfTheDisk", Command::Save, "", true, Answer::Cancel, "new.tkr", Answer::Cancel, false,
     "written", "D", 1, "new.tkr", false, "no"},
    {"SaveAsAsksNothingOfTheDisk", Command::SaveAs, "old.tkr", true, Answer::Cancel, "new.tkr", Answer::Cancel, false,
     "written", "D", 1, "new.tkr", false, "no"},
};

class Session : public ::testing::TestWithParam<Case> {};

// Takes one row through the session. For AnswerYesButOverwriteRefusedStays, Yes leads to the
// dialog, which gives the existing taken.tkr, and No to overwriting ends it: the letters are
// "SDO", the result is "stay", nothing is written, and the document is still untitled and
// modified.
TEST_P(Session, DecidesAsTheUserAnswered)
{
    const Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // These two files must really exist, since choosing an existing name is what brings up the
    // overwrite question; new.tkr is left out so that it does not. Their contents are never
    // compared.
    writeBytes(dir.filePath("old.tkr"), "old\r\n");
    writeBytes(dir.filePath("taken.tkr"), "taken\r\n");
    // Turns a table name into a full path in this test's folder, and "" into the session's
    // untitled name, for inputs and expectations alike.
    auto path = [&](const char* name) {
        return *name ? dir.filePath(QString::fromLatin1(name)) : DocumentSession::Untitled;
    };

    DocumentSession session;
    session.CurrentFile = path(c.file);
    session.Modified = c.modified;
    QString asked;
    QStringList questionTexts;
    QString proposed;
    int writes = 0;
    QString writtenTo;
    DocumentSession::Ui ui;
    ui.askSaveChanges = [&](const QString& q) {
        asked += 'S';
        questionTexts << q;
        return c.saveChanges;
    };
    // The return type is spelled out because the two returns, nullopt and a path, have different
    // types and could not be deduced.
    ui.chooseFileName = [&](const QString& p) -> std::optional<QString> {
        asked += 'D';
        proposed = p;
        if (!c.chosen)
            return std::nullopt;
        return path(c.chosen);
    };
    ui.askOverwrite = [&](const QString& q) {
        asked += 'O';
        questionTexts << q;
        return c.overwrite;
    };
    ui.write = [&] {
        // Counted before the throw, so a failing write is included in the expected number.
        ++writes;
        // Records which file the session names at the moment of writing, to be compared with the
        // name it holds at the end.
        writtenTo = session.CurrentFile;
        if (c.writeFails)
            throw std::runtime_error("disk full");
    };
    // Without a value in the row the callback stays unset, which covers a session that has no such
    // question to ask.
    if (c.overwriteTheirs) {
        ui.mayOverwrite = [&] {
            asked += 'W';
            // Wrapping the value in QByteArray compares the text; a bare == would compare
            // pointers.
            return QByteArray(c.overwriteTheirs) == "yes";
        };
    }

    QString result;
    // An error thrown by the write callback has to pass through the session to here. By then the
    // session's state must already be what the row expects, as it is checked below in this case
    // too.
    try {
        switch (c.command) {
        case Command::Save:
            result = session.save(ui) == Outcome::Written ? "written" : "cancelled";
            break;
        case Command::SaveAs:
            result = session.saveAs(ui) == Outcome::Written ? "written" : "cancelled";
            break;
        case Command::MayDiscard:
            result = session.mayDiscard(ui) ? "go on" : "stay";
            break;
        }
    } catch (const std::runtime_error&) {
        result = "throws";
    }

    EXPECT_EQ(result, QString::fromLatin1(c.result));
    EXPECT_EQ(asked, QString::fromLatin1(c.questions));
    EXPECT_EQ(writes, c.writes);
    if (writes > 0) {
        EXPECT_EQ(writtenTo, path(c.fileAfter)) << "written to the file the session names afterwards";
    }
    EXPECT_EQ(session.CurrentFile, path(c.fileAfter));
    EXPECT_EQ(session.Modified, c.modifiedAfter);
    // The proposed name is the one held before the command, so it is compared with the row's
    // starting file, not the chosen one.
    if (asked.contains('D')) {
        EXPECT_EQ(proposed, path(c.file)) << "the dialog proposes the document's name";
    }
    // The two texts name different files: the save-changes question names the document as it was,
    // the overwrite question the file just chosen. The W and D callbacks record no text.
    for (const QString& q : questionTexts) {
        if (q.startsWith("The contents of ")) {
            EXPECT_EQ(q, "The contents of " + path(c.file) + " have changed. Do you want to save the changes?");
        } else {
            EXPECT_EQ(q, "OK to overwrite " + path(c.chosen));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Session, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

} // namespace
