// Commands from scripts that reach a window with the file open: each is an
// edit like any other, shown at once, one step to undo, and unsaved.
#include "WindowFixture.h"
#include "scripting/ScriptBus.h"

#include <QApplication>
#include <algorithm>

namespace {

class ScriptCommands : public WindowFixture {
protected:
    // The command as it comes over the bus; "code|output|error".
    QString run(const QString& kind, const QString& text)
    {
        auto* service = form->findChild<ScriptService*>();
        EXPECT_NE(service, nullptr);
        return service ? service->Run(kind, text, path("shop.tkr")).join(u'|') : QString();
    }
};

TEST_F(ScriptCommands, EachCommandIsAnUnsavedEditToUndo)
{
    const QString file = writeFile("shop.tkr", "1Bread\r\n0Milk\r\n");
    start({file});
    action("SortByChecked")->trigger();
    struct Case {
        const char* kind;
        QString text;
        QString answer;
        QStringList shown;
        QString step;
    } cases[] = {
        {"add", u"Crème"_qs, "0||", {"[x] Bread", u"Crème"_qs, "Milk"}, "Add item"},
        {"tick", "milk", "0||", {"[x] Bread", "[x] Milk", "Crème"}, "Tick"},
        {"untick", "Bread", "0||", {"[x] Milk", "Bread", "Crème"}, "Untick"},
        {"remove", "Bread", "0||", {"[x] Milk", "Crème"}, "Delete item"},
    };
    int steps = document().history().count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(run(c.kind, c.text), c.answer);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(statusBar()->PanelText(0), "Modified");
        const auto checked = std::count_if(c.shown.begin(), c.shown.end(),
                                           [](const QString& e) { return e.startsWith("[x] "); });
        EXPECT_EQ(statusBar()->PanelText(1), QStringLiteral("%1 checked of %2").arg(checked).arg(c.shown.size()));
        EXPECT_EQ(document().history().count(), ++steps);
        EXPECT_EQ(document().history().undoText(), c.step);
    }
    EXPECT_EQ(readFile(file), "1Bread\r\n0Milk\r\n") << "nothing is written until saved";
    EXPECT_EQ(run("list", ""), u"0|[x] Milk\n[ ] Crème\n|"_qs);
    EXPECT_EQ(run("export", "md"), u"0|- [x] Milk\n- [ ] Crème\n|"_qs);

    // The failures say why and change nothing.
    EXPECT_EQ(run("add", "MILK"), "1||tickora --add: an item called \"Milk\" is already in " + file + "\n");
    EXPECT_EQ(run("tick", "Tea"), "1||tickora --tick: no item called \"Tea\" in " + file + "\n");
    EXPECT_EQ(run("add", "Tea\r\nJam"), "1||tickora --add: a caption is one line; TEXT holds a line end\n");
    EXPECT_EQ(document().history().count(), steps);

    // Undone one by one, back to the file as read.
    for (int i = 0; i < 4; ++i)
        action("Undo1")->trigger();
    EXPECT_EQ(shown(), (QStringList{"[x] Bread", "Milk"}));
    EXPECT_FALSE(document().isModified());
    saveNow();
}

} // namespace
