/*
 * Builds the menu bar, the context menu and the tool bar while the object is constructed, and
 * hands them out as pointers in three structs. The menu actions are made first, and the rest leans
 * on them: context menu entries, most tool bar buttons and the list's Del key only trigger a menu
 * action, and the entries and buttons also take their state from it through signals. No command is
 * carried out here; that is left to whoever connects to the actions. The sort buttons and the
 * "Stay on top" box are tied to no action in this code.
 */
#include "window/WindowCommands.h"

#include "controls/CheckBox.h"
#include "desktop/WindowStyle.h"
#include "window/Icons.h"
#include "window/StandardKeys.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

WindowCommands::WindowCommands(QWidget* window)
{
    // The menus must come first: createToolbar passes their actions to addButton. In the other
    // order those pointers would still be null, which addButton accepts as "no action", so the
    // buttons would appear but do nothing.
    createMenus(window);
    createToolbar(window);
}

// Static and touching nothing but the button, so a hint can also be replaced after construction.
// Going through here keeps the tool tip and the spoken name the same.
void WindowCommands::setHint(QToolButton* button, const QString& hint)
{
    button->setToolTip(hint);
    button->setAccessibleName(hint); // what a screen reader says for the picture
}

// Needs the constructor's Deleteitem1. It is meant for one list: a second call would overwrite
// deleteKey while the first action stayed on its own list.
void WindowCommands::addListKeys(QWidget* list)
{
    // A local copy of the pointer lets the lambda below capture the action itself and not this
    // object.
    QAction* deleteItem = actions.Deleteitem1;
    actions.deleteKey = new QAction(list);
    actions.deleteKey->setObjectName(QStringLiteral("deleteKey"));
    actions.deleteKey->setShortcut(QKeySequence(Qt::Key_Delete));
    // Not a window key: in the find bar's text and in the rename editor Del
    // stays the editor's, and on "Stay on top" it does nothing.
    actions.deleteKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    list->addAction(actions.deleteKey);
    // Del goes through the menu's action, so whatever is connected to Deleteitem1 serves both
    // keys. As the context object, deleteItem also ends the connection when it is destroyed.
    QObject::connect(actions.deleteKey, &QAction::triggered, deleteItem, [deleteItem] { deleteItem->trigger(); });
}

// Makes a button, links it to the action it serves and appends it to the bar, so the order of the
// calls is the order on screen. A null action gives a button with no link, whose clicks the caller
// has to handle.
QToolButton* WindowCommands::addButton(const QString& name, const QString& hint, const QIcon& icon, QAction* serves)
{
    // Toolbar971 must exist by now; createToolbar sets it before its first call.
    auto* b = new QToolButton(toolBar.Toolbar971);
    b->setObjectName(name);
    setHint(b, hint);
    // Tool bar buttons leave the keyboard focus where it is, on the list.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setFixedSize(25, 25);
    b->setAutoRaise(true);
    if (serves) {
        // The button is the menu item's command on the tool bar: it runs
        // the item's action and is enabled when the item is.
        QObject::connect(b, &QToolButton::clicked, serves, [serves] { serves->trigger(); });
        // enabledChanged tells only of later changes, so the state at this moment is copied by
        // hand first.
        b->setEnabled(serves->isEnabled());
        QObject::connect(serves, &QAction::enabledChanged, b, &QWidget::setEnabled);
    }
    toolBar.Toolbar971->addWidget(b);
    return b;
}

void WindowCommands::createMenus(QWidget* window)
{
    Menus& m = menus;
    Actions& a = actions;
    m.MainMenu1 = new QMenuBar(window);
    m.MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Adds a command at the end of the menu, so the calls below fix the order the user sees. The
    // shortcut given here is not final: a later setShortcuts replaces it, as happens for the
    // standard commands at the end of the menus.
    auto item = [](QMenu* menu, const char* name, const QString& caption, QKeySequence shortcut = {}) {
        auto* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        return action;
    };
    // A separator is an action too, and is kept and named like the commands so that it can be
    // found or hidden later.
    auto separator = [](QMenu* menu, const char* name) {
        QAction* action = menu->addSeparator();
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    // The class is no QObject; its tr() comes from the macro in the header, which files these
    // texts under "WindowCommands". The & marks the letter that picks the entry from the keyboard.
    m.File1 = m.MainMenu1->addMenu(tr("&File"));
    m.File1->setObjectName(QStringLiteral("File1"));
    a.New1 = item(m.File1, "New1", tr("&New"));
    a.Open1 = item(m.File1, "Open1", tr("&Open"));
    a.Save1 = item(m.File1, "Save1", tr("&Save"));
    a.Saveas1 = item(m.File1, "Saveas1", tr("Save &as"));
    a.mnubar2Import = separator(m.File1, "mnubar2Import");
    a.Import1 = item(m.File1, "Import1", tr("&Import"));
    a.mnubar1Import = separator(m.File1, "mnubar1Import");
    a.Print1 = item(m.File1, "Print1", tr("&Print"));
    // Lists in other programs' formats, after the design's own items.
    a.N6 = separator(m.File1, "N6");
    a.Importtasks1 = item(m.File1, "Importtasks1", tr("Import &tasks…"));
    a.Export1 = item(m.File1, "Export1", tr("&Export…"));
    a.N2 = separator(m.File1, "N2");
    a.Exit2 = item(m.File1, "Exit2", tr("E&xit"));

    m.Edit1 = m.MainMenu1->addMenu(tr("&Edit"));
    m.Edit1->setObjectName(QStringLiteral("Edit1"));
    a.Insertitem1 = item(m.Edit1, "Insertitem1", tr("Insert item"), QKeySequence(Qt::Key_Insert));
    // Only Shift+Del is set for the whole window. Plain Del is added by addListKeys, limited to
    // the list.
    a.Deleteitem1 = item(m.Edit1, "Deleteitem1", tr("Delete item"), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    a.Change1 = item(m.Edit1, "Change1", tr("&Change item"));
    a.N4 = separator(m.Edit1, "N4");
    a.Find1 = item(m.Edit1, "Find1", tr("&Find…"));
    a.FindNext1 = item(m.Edit1, "FindNext1", tr("Find &Next"));
    a.FindPrevious1 = item(m.Edit1, "FindPrevious1", tr("Find &Previous"));
    // Undo and Redo come after the design's own items, which the context menu copies.
    a.N1 = separator(m.Edit1, "N1");
    a.Undo1 = item(m.Edit1, "Undo1", tr("&Undo"));
    // A standard key can stand for several key sequences; setShortcuts takes all that the platform
    // defines, where setShortcut would keep one.
    a.Undo1->setShortcuts(QKeySequence::Undo);
    a.Redo1 = item(m.Edit1, "Redo1", tr("&Redo"));
    a.Redo1->setShortcuts(QKeySequence::Redo);
    // The clipboard's commands after them. Their letters are ones no other
    // Edit item has: C is Change item's and P Find Previous', and a letter
    // two items share chooses neither.
    a.N5 = separator(m.Edit1, "N5");
    a.Cut1 = item(m.Edit1, "Cut1", tr("Cu&t"));
    a.Copy1 = item(m.Edit1, "Copy1", tr("C&opy"));
    a.Paste1 = item(m.Edit1, "Paste1", tr("Pa&ste"));

    m.View1 = m.MainMenu1->addMenu(tr("&View"));
    m.View1->setObjectName(QStringLiteral("View1"));
    a.AlphaSort = item(m.View1, "AlphaSort", tr("&Alpha sort"));
    a.SortByUnChecked = item(m.View1, "SortByUnChecked", tr("Sort by &unchecked"));
    a.SortByChecked = item(m.View1, "SortByChecked", tr("Sort by &checked"));
    // In an exclusive group, checking one sort mode unchecks the one before, so the menu shows a
    // single mode. The window owns the group.
    auto* sortGroup = new QActionGroup(window);
    sortGroup->setExclusive(true);
    for (QAction* mode : {a.AlphaSort, a.SortByUnChecked, a.SortByChecked}) {
        mode->setCheckable(true);
        sortGroup->addAction(mode);
    }
    // Comes after the loop, since the action has to be checkable and in the group first. An
    // exclusive group does not choose a member by itself, so without this line no mode would be
    // marked at the start.
    a.AlphaSort->setChecked(true);
    a.N3 = separator(m.View1, "N3");
    a.Font1 = item(m.View1, "Font1", tr("&Font"));

    m.Tools1 = m.MainMenu1->addMenu(tr("&Tools"));
    m.Tools1->setObjectName(QStringLiteral("Tools1"));
    a.UncheckAll1 = item(m.Tools1, "UncheckAll1", tr("&Uncheck All"));

    m.Help1 = m.MainMenu1->addMenu(tr("&Help"));
    m.Help1->setObjectName(QStringLiteral("Help1"));
    a.Viewhelp1 = item(m.Help1, "Viewhelp1", tr("&View help"), QKeySequence(Qt::Key_F1));
    a.About1 = item(m.Help1, "About1", tr("&About"));

    // The desktop's keys for its standard commands. Save as and Quit have
    // none on some desktops: there they get the keys most desktops use; F3
    // finds again wherever Ctrl+G does too.
    for (auto [action, key, also] :
         {std::tuple{a.New1, QKeySequence::New, QKeySequence()},
          std::tuple{a.Open1, QKeySequence::Open, QKeySequence()},
          std::tuple{a.Save1, QKeySequence::Save, QKeySequence()},
          std::tuple{a.Saveas1, QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
          std::tuple{a.Print1, QKeySequence::Print, QKeySequence()},
          std::tuple{a.Exit2, QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
          std::tuple{a.Find1, QKeySequence::Find, QKeySequence()},
          std::tuple{a.Cut1, QKeySequence::Cut, QKeySequence()},
          std::tuple{a.Copy1, QKeySequence::Copy, QKeySequence()},
          std::tuple{a.Paste1, QKeySequence::Paste, QKeySequence()},
          std::tuple{a.FindNext1, QKeySequence::FindNext, QKeySequence(Qt::Key_F3)},
          std::tuple{a.FindPrevious1, QKeySequence::FindPrevious, QKeySequence(Qt::SHIFT | Qt::Key_F3)}})
        action->setShortcuts(standardKeys(key, also));

    // The context menu holds the first three Edit commands. Its entries keep
    // the design's names and show their command as it stands (caption, key,
    // enabled state); the key belongs to the main menu's item.
    m.PopupMenu1 = new QMenu(window);
    // Belongs to the window but is not in the menu bar, so it appears only when something opens
    // it.
    m.PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each row holds the address of the field to fill, the entry's name and the command it
    // mirrors. The commands must already exist, as their text is read at once.
    for (auto [entry, name, command] :
         {std::tuple{&a.One1, "One1", a.Insertitem1}, std::tuple{&a.Two1, "Two1", a.Deleteitem1},
          std::tuple{&a.Three1, "Three1", a.Change1}}) {
        QAction* shown = m.PopupMenu1->addAction(command->text());
        shown->setObjectName(QString::fromLatin1(name));
        // The entry carries the same key as the main menu's item. With both active in the window
        // Qt would find the key ambiguous and trigger neither, so the entry's key is confined to
        // its own menu.
        shown->setShortcutContext(Qt::WidgetShortcut);
        // Copies the command's state to the entry, never back. The pointers are captured by value
        // because the lambda outlives this turn of the loop; a reference to the loop's variables
        // would dangle.
        const auto follow = [shown, command = command] {
            shown->setText(command->text());
            shown->setCheckable(command->isCheckable());
            shown->setChecked(command->isChecked());
            shown->setEnabled(command->isEnabled());
            // shortcut() gives the first key only, so an entry shows one key even where its
            // command has several.
            shown->setShortcut(command->shortcut());
            shown->setProperty("Tag", command->property("Tag"));
            shown->setVisible(command->isVisible());
        };
        // Run once by hand, as changed is emitted only for later changes.
        follow();
        // The setters in follow change the entry and not the command, so this signal does not set
        // itself off again.
        QObject::connect(command, &QAction::changed, shown, follow);
        QObject::connect(shown, &QAction::triggered, command, [command = command] { command->trigger(); });
        *entry = shown;
    }
}

void WindowCommands::createToolbar(QWidget* window)
{
    // A reference to the member, not a copy: addButton reads toolBar.Toolbar971, which is set
    // through t below.
    ToolBar& t = toolBar;
    const Actions& a = actions;
    // A plain widget of fixed height around the tool bar, which the window still has to place. The
    // 25 pixel buttons leave 4 of its 29 pixels free.
    t.Dock971 = new QWidget(window);
    t.Dock971->setObjectName(QStringLiteral("Dock971"));
    t.Dock971->setFixedHeight(29);
    auto* dockLayout = new QHBoxLayout(t.Dock971);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    t.Toolbar971 = new QToolBar(t.Dock971);
    t.Toolbar971->setObjectName(QStringLiteral("Toolbar971"));
    t.Toolbar971->setMovable(false);
    t.Toolbar971->setFloatable(false);
    t.Toolbar971->setIconSize(QSize(16, 16));
    dockLayout->addWidget(t.Toolbar971);

    QToolBar* bar = t.Toolbar971;
    auto separator = [bar](const char* name) { bar->addSeparator()->setObjectName(QString::fromLatin1(name)); };
    t.btnNew = addButton(QStringLiteral("btnNew"), tr("New checklist"), toolIcon(ToolIcon::New, bar), a.New1);
    t.btnOpen = addButton(QStringLiteral("btnOpen"), tr("Open checklist file"), toolIcon(ToolIcon::Open, bar), a.Open1);
    t.btnSave = addButton(QStringLiteral("btnSave"), tr("Save checklist file"), toolIcon(ToolIcon::Save, bar), a.Save1);
    separator("ToolbarSep971");
    t.btnPrint = addButton(QStringLiteral("btnPrint"), tr("Print"), toolIcon(ToolIcon::Print, bar), a.Print1);
    separator("ToolbarSep972");
    t.btnExit = addButton(QStringLiteral("btnExit"), tr("Exit"), toolIcon(ToolIcon::Exit, bar), a.Exit2);
    separator("ToolbarSep973");
    separator("ToolbarSep974");
    t.btnInsert = addButton(QStringLiteral("btnInsert"), tr("Insert checklist item"), toolIcon(ToolIcon::Insert, bar),
                            a.Insertitem1);
    // Overrides the width of 25 set in addButton; the height stays 25.
    t.btnInsert->setFixedWidth(19);
    t.btnDelete = addButton(QStringLiteral("btnDelete"), tr("Deleted currect item"), toolIcon(ToolIcon::Delete, bar),
                            a.Deleteitem1);
    t.btnEdit = addButton(QStringLiteral("btnEdit"), tr("Edit current item"), toolIcon(ToolIcon::Edit, bar), a.Change1);
    separator("ToolbarSep976");
    separator("ToolbarSep975");
    // The three sort buttons pass no action, so neither their clicks nor their enabled state is
    // linked to the View menu here.
    t.btnSortByAlpha = addButton(QStringLiteral("btnSortByAlpha"), QString(), toolIcon(ToolIcon::SortAlpha, bar),
                                 nullptr);
    t.btnSortByUnChecked = addButton(QStringLiteral("btnSortByUnChecked"), QString(),
                                     toolIcon(ToolIcon::SortUnchecked, bar), nullptr);
    t.btnSortByChecked = addButton(QStringLiteral("btnSortByChecked"), QString(), toolIcon(ToolIcon::SortChecked, bar),
                                   nullptr);
    // This group is separate from the menu's sortGroup: checking a button here does not check the
    // menu's item, nor the other way round. Code that changes the sort mode has to set both.
    auto* group = new QButtonGroup(window);
    group->setExclusive(true);
    for (QToolButton* b : {t.btnSortByAlpha, t.btnSortByUnChecked, t.btnSortByChecked}) {
        b->setCheckable(true);
        group->addButton(b);
    }
    // Matches the mode checked in the View menu at the start. A button ignores setChecked until it
    // is checkable, so this follows the loop.
    t.btnSortByAlpha->setChecked(true);

    // An empty widget of fixed width serves as a gap before the box; it is named in line with the
    // separators.
    auto* blank = new QWidget(bar);
    blank->setObjectName(QStringLiteral("ToolbarSep977"));
    blank->setFixedWidth(16);
    bar->addWidget(blank);
    t.chkStayOnTop = new CheckBox(tr("Stay on top"), bar);
    t.chkStayOnTop->setObjectName(QStringLiteral("chkStayOnTop"));
    t.chkStayOnTop->setMinimumSize(97, 17);
    bar->addWidget(t.chkStayOnTop);
    // Where the window cannot stay on top the box stays, and is kept with the
    // other settings, but says that it does nothing.
    if (!canStayOnTop(windowPlatform())) {
        // Only the tool tip changes; the box stays enabled and can still be ticked.
        t.chkStayOnTop->setToolTip(
            tr("Has no effect on this desktop: Wayland does not let a program keep its window above others"));
    }
}
