// A name still being typed when a command comes: closing the window and the
// file commands store it first, as Enter would, so nothing typed is lost.
#include "WindowFixture.h"

#include "ParamName.h"
#include "RecordingCanvas.h"
#include "TestFiles.h"
#include "settings/RecentFileList.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace {

const QByteArray kDocument = "0Apple\r\n0Bread\r\n";
const QByteArray kTyped = "0Apple\r\n0Cherry\r\n"; // Bread renamed to Cherry

struct Command {
    const char* name;
    std::function<void(MainWindow&)> run;
    std::deque<TModalResult> answers; // the questions it asks, answered in order
    const char* chosen;               // what its file dialog is answered ("" when it opens none)
    bool printOne;                    // its print dialog asks for one copy
    const char* saved;                // the file that must hold the typed name ("" for none)
};

void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

} // namespace

class OpenEditor : public WindowFixture, public ::testing::WithParamInterface<Command> {
protected:
    // An unmodified document with Bread being renamed: "Cherry" typed into
    // the open editor, not confirmed.
    void startTyping(const QString& typed, bool modifiedBefore = false)
    {
        start({writeFile("doc.tkr", kDocument)});
        document().setModified(modifiedBefore);
        refresh();
        const QRect label = list()->LabelRect(itemCalled("Bread"));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(label.left() + 4, label.center().y()));
        action("Change1")->trigger();
        QApplication::processEvents();
        auto* editor = list()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "no editor open";
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        ASSERT_EQ(captions(), (QStringList{"Apple", "Bread"})) << "nothing stored while typing";
    }
};

TEST_P(OpenEditor, TheTypedNameIsStoredFirst)
{
    const Command& c = GetParam();
    RecordingPrinter paper;
    writeFile("list.txt", "Imported\r\nTwo\r\n");
    startTyping(QStringLiteral("Cherry"));
    dlg->answers = c.answers;
    if (*c.chosen)
        dlg->files = {path(QString::fromLatin1(c.chosen))};
    if (c.printOne)
        dlg->prints = {1};

    c.run(*form);
    QApplication::processEvents();

    EXPECT_FALSE(list()->IsEditing());
    EXPECT_TRUE(dlg->answers.empty()) << "every expected question was asked";
    if (*c.saved) {
        EXPECT_EQ(readFile(path(QString::fromLatin1(c.saved))), kTyped);
    }
    if (c.printOne) {
        EXPECT_EQ(paper.page.record.filter(QStringLiteral("Cherry")).size(), 1) << "the printout shows the typed name";
    }
}

// Where the command drops the document (closing, New, Open, a recent file,
// Import), its question is answered Yes: the document is saved with the
// typed name before it goes.
INSTANTIATE_TEST_SUITE_P(
    Commands, OpenEditor,
    ::testing::Values(
        Command{"close box", [](MainWindow& w) { w.close(); }, {mrYes}, "", false, "doc.tkr"},
        Command{"File Exit", [](MainWindow& w) { actionOf(w, "Exit2")->trigger(); }, {mrYes}, "", false, "doc.tkr"},
        Command{"New", [](MainWindow& w) { actionOf(w, "New1")->trigger(); }, {mrYes}, "", false, "doc.tkr"},
        Command{"Open", [](MainWindow& w) { actionOf(w, "Open1")->trigger(); }, {mrYes}, "list.txt", false, "doc.tkr"},
        Command{"recent file",
                [](MainWindow& w) { partOf<RecentFileList>(w, "dfsMRUFileList1")->MenuItems().at(1)->trigger(); },
                {mrYes},
                "",
                false,
                "doc.tkr"},
        Command{"Import",
                [](MainWindow& w) {
                    actionOf(w, "Import1")->setVisible(true); // hidden, but wired
                    actionOf(w, "Import1")->trigger();
                },
                {mrYes},
                "list.txt",
                false,
                "doc.tkr"},
        Command{"Save",
                [](MainWindow& w) {
                    w.document().setModified(true); // an earlier change: Save is enabled
                    refreshShown(w);
                    saveNow(w);
                },
                {},
                "",
                false,
                "doc.tkr"},
        Command{"Save as", [](MainWindow& w) { actionOf(w, "Saveas1")->trigger(); }, {}, "copy.tkr", false, "copy.tkr"},
        Command{"Print", [](MainWindow& w) { actionOf(w, "Print1")->trigger(); }, {}, "", true, ""}),
    [](const auto& row) { return describedName(row.param.name); });

// The refusal comes before the close question, while the window is still
// open; the document keeps its old caption.
TEST_F(OpenEditor, ClosingWithADuplicateNameRefusesItFirst)
{
    startTyping(QStringLiteral("APPLE"), true);
    dlg->answers = {mrOk, mrNo}; // the refusal, then "save the changes?"
    EXPECT_TRUE(closeWindow());
    ASSERT_EQ(dlg->questions.size(), 2u);
    EXPECT_EQ(dlg->questions[0].message, "An item called APPLE already exists");
    EXPECT_EQ(dlg->questions[1].message,
              "The contents of " + path("doc.tkr") + " have changed. Do you want to save the changes?");
    EXPECT_EQ(captions(), (QStringList{"Apple", "Bread"}));
    EXPECT_EQ(readFile(path("doc.tkr")), kDocument);
}
