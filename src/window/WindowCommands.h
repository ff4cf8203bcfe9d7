#pragma once
// The main window's commands and where the user finds them: one QAction per
// command, in the menus (File, Edit, View, Tools, Help), on the tool bar and
// in the context menu, under the design's object names and in the order the
// window creates them. The context menu holds the first three Edit commands;
// a tool bar button runs its menu item's action and is enabled when it is.
//
// Built into the window given, as its own menus and widgets; the window
// connects each command to its handler.
#include <QCoreApplication>
#include <QString>

class QAction;
class QCheckBox;
class QIcon;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class QWidget;

class WindowCommands {
    Q_DECLARE_TR_FUNCTIONS(WindowCommands)

public:
    explicit WindowCommands(QWidget* window);

    // A tool bar button's hint, which screen readers say for its picture too.
    static void setHint(QToolButton* button, const QString& hint);
    // The keys that act on the list only while it has the focus: Del deletes
    // the selected item as Shift+Del does. An editor in the list (a rename)
    // keeps the key for itself.
    void addListKeys(QWidget* list);

    struct Actions {
        QAction *New1, *Open1, *Save1, *Saveas1, *mnubar2Import, *Import1, *mnubar1Import, *Print1;
        QAction *N6, *Importtasks1, *Export1, *N2, *Exit2;
        QAction *Insertitem1, *Deleteitem1, *Change1, *N4, *Find1, *FindNext1, *FindPrevious1;
        QAction *N1, *Undo1, *Redo1;
        QAction *N5, *Cut1, *Copy1, *Paste1;
        QAction *AlphaSort, *SortByUnChecked, *SortByChecked, *N3, *Font1;
        QAction* UncheckAll1;
        QAction *Viewhelp1, *About1;
        // The context menu's entries: the first three Edit commands under
        // the design's own names.
        QAction *One1, *Two1, *Three1;
        // Del in the list.
        QAction* deleteKey;
    };
    struct Menus {
        QMenuBar* MainMenu1;
        QMenu *File1, *Edit1, *View1, *Tools1, *Help1;
        QMenu* PopupMenu1;
    };
    struct ToolBar {
        QWidget* Dock971;
        QToolBar* Toolbar971;
        QToolButton *btnNew, *btnOpen, *btnSave, *btnPrint, *btnExit, *btnInsert, *btnDelete, *btnEdit;
        QToolButton *btnSortByAlpha, *btnSortByUnChecked, *btnSortByChecked;
        QCheckBox* chkStayOnTop;
    };
    Actions actions{};
    Menus menus{};
    ToolBar toolBar{};

private:
    void createMenus(QWidget* window);
    void createToolbar(QWidget* window);
    QToolButton* addButton(const QString& name, const QString& hint, const QIcon& icon, QAction* serves);
};
