/*
 * Builds the main window and takes it down again. The constructor creates the menus, tool bar,
 * list, find bar, status bar, log, settings, recent files and timers, then sets the starting state
 * with FormCreate and adds recovery last. Menus come before the tool bar because its buttons run
 * menu actions, and the list comes before the find bar that is handed it. Input arrives through Qt
 * signals or callback members such as OnChange and goes on to the window's click and event
 * methods. The sort mode is cached in m_sortMode, which the list's key callbacks read. The
 * destructor first cuts the list's callbacks, because the list outlives the window's members.
 */
#include "window/MainWindow.h"

#include "checklist/ItemHistory.h"
#include "controls/CheckBox.h"
#include "core/ProgramIdentity.h"
#include "desktop/WindowStyle.h"
#include "diagnostics/DebugLog.h"
#include "settings/FormSettings.h"
#include "settings/RecentFileList.h"
#include "storage/Registry.h"
#include "widgets/Application.h"
#include "window/Icons.h"
#include "window/StandardKeys.h"
#include "window/RecoveryKeeper.h"
#include "window/StatusBar.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Null until something assigns it. The destructor clears it only if it still points to the window
// being destroyed, so a pointer to another window survives.
MainWindow* Form1 = nullptr;
// Empty until FormCreate fills it with the program's directory. Viewhelp1Click appends "Help" with
// nothing in between, so the value has to end with a separator.
QString AppDir;

namespace {
// The hint of "Stay on top" where the desktop cannot keep a window above the others.
const QString kNoStayOnTopHint =
    QStringLiteral("Has no effect on this desktop: Wayland does not let a program keep its window above others");
} // namespace

// The order of the three calls at the end matters: FormCreate copies menu captions into the hints
// of the sort buttons, so createComponents must have made both by then.
MainWindow::MainWindow(const QStringList& arguments, QWidget* parent)
    : QWidget(parent), m_arguments(arguments)
{
    // The name is more than a label: FormShow joins it with "_MRU" into the key of the recent-file
    // list, here "Form1_MRU". Under another name the program would look for that list elsewhere.
    setObjectName(QStringLiteral("Form1"));
    markAsForm(this);
    setWindowIcon(appIcon());
    // Designed at 120 pixels per inch; scaled to the screen's.
    const double scale = logicalDpiX() / 120.0;
    // At 96 pixels per inch the scale is 0.8, so the 696 by 480 design becomes 556 by 384: int()
    // cuts 556.8 down instead of rounding it.
    setGeometry(int(194 * scale), int(191 * scale), int(696 * scale), int(480 * scale));
    createComponents();
    FormCreate();
    createRecovery();
}

// Child widgets are deleted by the QWidget base destructor, which runs after the members of this
// class are gone. Whatever a child could still call on its way out has to be unhooked here, while
// the members exist.
MainWindow::~MainWindow()
{
    // The list goes after the window's own members: from here on its events
    // must not reach them (an open rename editor closes as the list goes and
    // would report the edit).
    lvMain->OnEdited = nullptr;
    lvMain->OnMouseDown = nullptr;
    lvMain->OnKeyChange = nullptr;
    // Must be cleared before the history goes below, so that a change the list reports while it
    // takes items back does not reach lvMainChange.
    lvMain->Items()->OnChange = nullptr;
    lvMain->Items()->OnCompare = nullptr;
    lvMain->Items()->OnSortKey = nullptr;
    lvMain->Items()->OnSortStamp = nullptr;
    m_history.reset(); // its steps give the items they hold back to the list
    // The recent-file list stores itself as it goes; it goes while the log
    // still exists, so a failure to store it reaches the log.
    delete dfsMRUFileList1;
    dfsMRUFileList1 = nullptr;
    // The sink is shared by all Registry objects and its lambda holds this window and DebugLog1.
    // Left in place, a message after this point could be sent to a log that no longer exists.
    Registry::setDiagnosticSink(nullptr);
    if (Form1 == this)
        Form1 = nullptr;
}

// Called twice for the sort buttons: addButton passes an empty hint, and FormCreate later sets the
// real one. Tool tip and accessible name are set together so that they cannot drift apart.
void MainWindow::setHint(QToolButton* button, const QString& hint)
{
    button->setToolTip(hint);
    button->setAccessibleName(hint); // what a screen reader says for the picture
}

// `serves` may be null, as for the three sort buttons. Such a button gets no click handler here
// and the caller has to connect it.
QToolButton* MainWindow::addButton(const QString& name, const QString& hint, const QIcon& icon, QAction* serves)
{
    auto* b = new QToolButton(Toolbar971);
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
        connect(b, &QToolButton::clicked, this, [serves] { serves->trigger(); });
        // enabledChanged reports later changes only, so the present state is copied first;
        // otherwise a button for an already disabled item would start out enabled.
        b->setEnabled(serves->isEnabled());
        connect(serves, &QAction::enabledChanged, b, &QWidget::setEnabled);
    }
    // The tool bar appends, so the order of the addButton calls is the order of the buttons on the
    // bar.
    Toolbar971->addWidget(b);
    return b;
}

// Must run before createToolbar, which passes these actions to addButton, and before the
// recent-file list, which is given File1.
void MainWindow::createMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Makes one menu item. The callback is kept in two places: in the connection, for the item
    // itself, and in m_onClick, where context menu entries look theirs up.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> onClick,
                       QKeySequence shortcut = {}) {
        auto* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(shortcut);
        if (onClick)
            connect(a, &QAction::triggered, this, guarded(a, [onClick](bool) { onClick(); }));
        // The connection above captured its own copy, so moving is fine here; moved any earlier,
        // the connection would capture an emptied function.
        m_onClick[a] = std::move(onClick);
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    New1 = item(File1, "New1", QStringLiteral("&New"), [this] { New1Click(); });
    Open1 = item(File1, "Open1", QStringLiteral("&Open"), [this] { Open1Click(); });
    Save1 = item(File1, "Save1", QStringLiteral("&Save"), [this] { Save1Click(); });
    Saveas1 = item(File1, "Saveas1", QStringLiteral("Save &as"), [this] { Saveas1Click(); });
    // This separator and mnubar1Import frame the Import item. FormShow hides all three together,
    // so no doubled line is left in the menu.
    mnubar2Import = separator(File1, "mnubar2Import");
    Import1 = item(File1, "Import1", QStringLiteral("&Import"), [this] { Import1Click(); });
    mnubar1Import = separator(File1, "mnubar1Import");
    Print1 = item(File1, "Print1", QStringLiteral("&Print"), [this] { Print1Click(); });
    N2 = separator(File1, "N2");
    // Goes through close(), and so through closeEvent with its question about unsaved changes,
    // just as the window's close box does.
    Exit2 = item(File1, "Exit2", QStringLiteral("E&xit"), [this] { Exit1Click(); });

    Edit1 = MainMenu1->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Insertitem1 = item(Edit1, "Insertitem1", QStringLiteral("Insert item"), [this] { Insertitem1Click(); },
                       QKeySequence(Qt::Key_Insert));
    Deleteitem1 = item(Edit1, "Deleteitem1", QStringLiteral("Delete item"), [this] { Deleteitem1Click(); },
                       QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    Change1 = item(Edit1, "Change1", QStringLiteral("&Change item"), [this] { Change1Click(); });
    N4 = separator(Edit1, "N4");
    // FindBar1 does not exist yet at this point. The lambda captures `this` and reads the member
    // when the item is triggered, by which time createComponents has set it.
    Find1 = item(Edit1, "Find1", QStringLiteral("&Find…"), [this] { FindBar1->Open(); });
    FindNext1 = item(Edit1, "FindNext1", QStringLiteral("Find &Next"), [this] { FindBar1->FindNext(); });
    FindPrevious1 = item(Edit1, "FindPrevious1", QStringLiteral("Find &Previous"), [this] { FindBar1->FindPrevious(); });
    // Undo and Redo come after the design's own items, which the context menu copies.
    N1 = separator(Edit1, "N1");
    Undo1 = item(Edit1, "Undo1", QStringLiteral("&Undo"), [this] { Undo1Click(); });
    // setShortcuts takes all the keys the desktop binds to Undo and replaces the empty shortcut
    // that the helper set.
    Undo1->setShortcuts(QKeySequence::Undo);
    Redo1 = item(Edit1, "Redo1", QStringLiteral("&Redo"), [this] { Redo1Click(); });
    Redo1->setShortcuts(QKeySequence::Redo);

    View1 = MainMenu1->addMenu(QStringLiteral("&View"));
    View1->setObjectName(QStringLiteral("View1"));
    AlphaSort = item(View1, "AlphaSort", QStringLiteral("&Alpha sort"), [this] { AlphaSortClick(); });
    SortByUnChecked = item(View1, "SortByUnChecked", QStringLiteral("Sort by &unchecked"), [this] { SortByUnCheckedClick(); });
    SortByChecked = item(View1, "SortByChecked", QStringLiteral("Sort by &checked"), [this] { SortByCheckedClick(); });
    auto* sortGroup = new QActionGroup(this);
    sortGroup->setExclusive(true);
    for (QAction* a : {AlphaSort, SortByUnChecked, SortByChecked}) {
        a->setCheckable(true);
        sortGroup->addAction(a);
    }
    // Agrees with the initial m_sortMode and with the tool bar button checked in createToolbar.
    // setChecked does not emit triggered, so AlphaSortClick does not run during construction.
    AlphaSort->setChecked(true);
    N3 = separator(View1, "N3");
    Font1 = item(View1, "Font1", QStringLiteral("&Font"), [this] { Font1Click(); });

    Tools1 = MainMenu1->addMenu(QStringLiteral("&Tools"));
    Tools1->setObjectName(QStringLiteral("Tools1"));
    UncheckAll1 = item(Tools1, "UncheckAll1", QStringLiteral("&Uncheck All"), [this] { UncheckAll1Click(); });

    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Viewhelp1 = item(Help1, "Viewhelp1", QStringLiteral("&View help"), [this] { Viewhelp1Click(); }, QKeySequence(Qt::Key_F1));
    About1 = item(Help1, "About1", QStringLiteral("&About"), [this] { About1Click(); });

    // The desktop's keys for its standard commands. Save as and Quit have
    // none on some desktops: there they get the keys most desktops use; F3
    // finds again wherever Ctrl+G does too.
    for (auto [action, key, also] : {std::tuple{New1, QKeySequence::New, QKeySequence()},
                                         std::tuple{Open1, QKeySequence::Open, QKeySequence()},
                                         std::tuple{Save1, QKeySequence::Save, QKeySequence()},
                                         std::tuple{Saveas1, QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                                         std::tuple{Print1, QKeySequence::Print, QKeySequence()},
                                         std::tuple{Exit2, QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
                                         std::tuple{Find1, QKeySequence::Find, QKeySequence()},
                                         std::tuple{FindNext1, QKeySequence::FindNext, QKeySequence(Qt::Key_F3)},
                                         std::tuple{FindPrevious1, QKeySequence::FindPrevious, QKeySequence(Qt::SHIFT | Qt::Key_F3)}})
        action->setShortcuts(standardKeys(key, also));

    // The context menu's items become copies of the Edit items at the first refresh.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Three placeholder entries. The tuple carries the address of the member, so the loop can
    // store each new action in One1, Two1 or Three1.
    for (auto [ptr, name, caption] : {std::tuple{&One1, "One1", "One"}, std::tuple{&Two1, "Two1", "Two"},
                                      std::tuple{&Three1, "Three1", "Three"}}) {
        QAction* a = PopupMenu1->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        // The callback is looked up at each trigger instead of being captured, because what the
        // entry does is decided after this connection is made. An entry without a callback in
        // m_onClick does nothing.
        connect(a, &QAction::triggered, this, guarded(a, [this, a](bool) {
            if (auto it = m_onClick.find(a); it != m_onClick.end() && it->second)
                it->second();
        }));
        *ptr = a;
    }
    connect(PopupMenu1, &QMenu::aboutToShow, this, guarded(PopupMenu1, [this] { PopupMenu1Popup(); }));
}

// Needs the menu actions from createMenus. File and edit buttons trigger an action, while the sort
// buttons have click handlers of their own.
void MainWindow::createToolbar()
{
    Dock971 = new QWidget(this);
    Dock971->setObjectName(QStringLiteral("Dock971"));
    Dock971->setFixedHeight(29);
    auto* dockLayout = new QHBoxLayout(Dock971);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    Toolbar971 = new QToolBar(Dock971);
    Toolbar971->setObjectName(QStringLiteral("Toolbar971"));
    Toolbar971->setMovable(false);
    Toolbar971->setFloatable(false);
    Toolbar971->setIconSize(QSize(16, 16));
    dockLayout->addWidget(Toolbar971);

    auto separator = [this](const char* name) { Toolbar971->addSeparator()->setObjectName(QString::fromLatin1(name)); };
    btnNew = addButton(QStringLiteral("btnNew"), QStringLiteral("New checklist"), toolIcon(ToolIcon::New, Toolbar971), New1);
    btnOpen = addButton(QStringLiteral("btnOpen"), QStringLiteral("Open checklist file"), toolIcon(ToolIcon::Open, Toolbar971), Open1);
    btnSave = addButton(QStringLiteral("btnSave"), QStringLiteral("Save checklist file"), toolIcon(ToolIcon::Save, Toolbar971), Save1);
    separator("ToolbarSep971");
    btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("Print"), toolIcon(ToolIcon::Print, Toolbar971), Print1);
    separator("ToolbarSep972");
    btnExit = addButton(QStringLiteral("btnExit"), QStringLiteral("Exit"), toolIcon(ToolIcon::Exit, Toolbar971), Exit2);
    separator("ToolbarSep973");
    separator("ToolbarSep974");
    btnInsert = addButton(QStringLiteral("btnInsert"), QStringLiteral("Insert checklist item"), toolIcon(ToolIcon::Insert, Toolbar971), Insertitem1);
    // Overrides the width of 25 that addButton fixed, so it has to follow that call.
    btnInsert->setFixedWidth(19);
    btnDelete = addButton(QStringLiteral("btnDelete"), QStringLiteral("Deleted currect item"), toolIcon(ToolIcon::Delete, Toolbar971), Deleteitem1);
    btnEdit = addButton(QStringLiteral("btnEdit"), QStringLiteral("Edit current item"), toolIcon(ToolIcon::Edit, Toolbar971), Change1);
    separator("ToolbarSep976");
    separator("ToolbarSep975");
    // The hint stays empty until FormCreate takes it from the matching menu item: "&Alpha sort"
    // becomes "Alpha sort".
    btnSortByAlpha = addButton(QStringLiteral("btnSortByAlpha"), QString(), toolIcon(ToolIcon::SortAlpha, Toolbar971), nullptr);
    btnSortByUnChecked = addButton(QStringLiteral("btnSortByUnChecked"), QString(), toolIcon(ToolIcon::SortUnchecked, Toolbar971), nullptr);
    btnSortByChecked = addButton(QStringLiteral("btnSortByChecked"), QString(), toolIcon(ToolIcon::SortChecked, Toolbar971), nullptr);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton* b : {btnSortByAlpha, btnSortByUnChecked, btnSortByChecked}) {
        b->setCheckable(true);
        group->addButton(b);
    }
    // Done before toggled is connected, so this does not set m_sortMode; that member already
    // starts as Alphabetical.
    btnSortByAlpha->setChecked(true);
    // toggled also fires when code checks a button, so the cached mode follows the menu as well.
    // clicked does not fire for setChecked, which keeps buttonClick from running when the menu
    // merely updates the button.
    for (const SortModeControls& c : sortModes()) {
        // The mode the buttons show, kept at hand for the comparison's million calls.
        connect(c.button, &QToolButton::toggled, this, [this] { m_sortMode = buttonSortMode(); });
        // The entry is captured by value because the loop variable is gone by the time of the
        // click.
        connect(c.button, &QToolButton::clicked, this, guarded(c.button, [this, c](bool) { (this->*c.buttonClick)(); }));
    }

    auto* blank = new QWidget(Toolbar971);
    blank->setObjectName(QStringLiteral("ToolbarSep977"));
    blank->setFixedWidth(16);
    Toolbar971->addWidget(blank);
    // A change of this box does not restyle the window at once. chkStayOnTopClick just starts
    // fmrStayOnTopUpdate, whose handler calls ApplyStayOnTop.
    chkStayOnTop = new CheckBox(QStringLiteral("Stay on top"), Toolbar971);
    chkStayOnTop->setObjectName(QStringLiteral("chkStayOnTop"));
    chkStayOnTop->setMinimumSize(97, 17);
    Toolbar971->addWidget(chkStayOnTop);
    // Where the window cannot stay on top the box stays, and is kept with the
    // other settings, but says that it does nothing.
    if (!canStayOnTop(windowPlatform()))
        chkStayOnTop->setToolTip(kNoStayOnTopHint);
    // A state the settings restore counts as a click too.
    connect(chkStayOnTop, &QCheckBox::stateChanged, this, guarded(chkStayOnTop, [this] { chkStayOnTopClick(); }));
}

// The component pointers have no initial value in the class, so a step here must not use one that
// a later step sets. Lambdas that read them when they are called are not bound by this.
void MainWindow::createComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createMenus();
    layout->setMenuBar(MainMenu1);
    createToolbar();
    layout->addWidget(Dock971);

    lvMain = new ChecklistView(this);
    lvMain->setObjectName(QStringLiteral("lvMain"));
    lvMain->setAccessibleName(QStringLiteral("Checklist items"));
    // Arial Narrow, 20 pixels high at 120 pixels per inch: 12 points.
    QFont listFont(QStringLiteral("Arial Narrow"));
    listFont.setPointSize(12);
    lvMain->setFont(listFont);
    // Weight and character set are filled in first because fromQFont takes the record as its
    // starting point, and a QFont cannot supply the character set.
    m_listFontRecord.lfWeight = QFont::Normal;
    m_listFontRecord.lfCharSet = ANSI_CHARSET;
    m_listFontRecord = LogFont::fromQFont(listFont, lvMain->logicalDpiY(), m_listFontRecord);
    lvMain->PopupMenu = PopupMenu1;
    lvMain->Items()->OnCompare = [this](const ListItem* a, const ListItem* b) { return lvMainCompare(a, b); };
    // Depends on the caption alone, not on check state or sort mode; OnSortKey below adds those.
    lvMain->Items()->CaptionKey = [](QAnyStringView caption, int word) {
        const SortKey key = captionSortKey(caption, word);
        return ListSortKey{key.bits, key.exact};
    };
    // Names the mode the sort keys are made for. With m_sortMode at another mode and FPresorting
    // set, it still returns Alphabetical. OnSortKey depends on the same two values, so the two
    // callbacks must be changed together.
    lvMain->Items()->OnSortStamp = [this] {
        return FPresorting ? int(SortMode::Alphabetical) : int(m_sortMode);
    };
    // Gives one word of an item's sort key. Words 0 and 1 build on the caption key obtained from
    // the item; from word 2 on the key is worked out from the caption text. Both paths take in the
    // mode, FPresorting and the check state.
    lvMain->Items()->OnSortKey = [this](const ListItem* item, int word) {
        if (word < 2) {
            const ListSortKey c = item->CaptionKey(word);
            const SortKey key = sortKey(m_sortMode, FPresorting, SortKey{c.bits, c.exact}, item->Checked(), word);
            return ListSortKey{key.bits, key.exact};
        }
        const SortKey key = sortKey(m_sortMode, FPresorting, item->Text(), item->Checked(), word);
        return ListSortKey{key.bits, key.exact};
    };
    // Guarded with the list as the source, so an exception in lvMainChange is dealt with here and
    // does not travel back into the list code that reported the change.
    lvMain->Items()->OnChange = [this](ListItem* item, TItemChange change) {
        runGuarded(lvMain, [&] { lvMainChange(item, change); });
    };
    lvMain->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) { lvMainMouseDown(b, s, x, y); };
    lvMain->OnKeyChange = [this] { lvMainKeyChange(); };
    lvMain->OnEdited = [this](ListItem* item, QString& s) { lvMainEdited(item, s); };
    createHistory();
    // The stretch of 1 gives the list the spare height when the window grows; the bars around it
    // are added without stretch.
    layout->addWidget(lvMain, 1);

    FindBar1 = new FindBar(lvMain, this);
    FindBar1->setObjectName(QStringLiteral("FindBar1"));
    // What is sought is not a setting: the settings store passes the bar over.
    FindBar1->setProperty("Tag", -1);
    FindBar1->hide();
    // A found item is handled like a move with the keyboard: both end in lvMainKeyChange.
    FindBar1->OnFound = [this] { lvMainKeyChange(); };
    layout->addWidget(FindBar1);

    StatusBar1 = new StatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);

    // The keyboard works in the list; Tab goes to "Stay on top" and back.
    lvMain->setFocus();
    setTabOrder(lvMain, chkStayOnTop);

    OpenDialog1 = {QStringLiteral("Checklist files|*.tkr|All files|*.*"), QStringLiteral(".tkr"), 1, false};
    // Empty for now: FormShow copies filter and default extension from OpenDialog1, so a new file
    // type is entered once, above.
    SaveDialog1 = {};
    opdImport = {QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*"), QString(), 1, true};

    DebugLog1 = new DebugLog(this);
    DebugLog1->setObjectName(QStringLiteral("DebugLog1"));
    DebugLog1->Loaded();
    // Installed before the settings and the recent-file list are created, so that Registry
    // messages they cause can reach the log. The destructor has to remove it again.
    Registry::setDiagnosticSink([this](const QString& message) { runGuarded(DebugLog1, [&] { DebugLog1->Log(message); }); });

    FormSettings1 = new FormSettings(this);
    FormSettings1->setObjectName(QStringLiteral("FormSettings1"));
    FormSettings1->Product = kSettingsProduct;
    FormSettings1->IncludeMetrics = true;

    // Set up without its storage place: FormShow supplies name and key after loading the settings,
    // since the name comes from FormSettings1's registry path.
    dfsMRUFileList1 = new RecentFileList(this);
    dfsMRUFileList1->setObjectName(QStringLiteral("dfsMRUFileList1"));
    dfsMRUFileList1->FileMenu = File1;
    dfsMRUFileList1->InsertSeparator = true;
    dfsMRUFileList1->MaxCaptionWidth = 200;
    dfsMRUFileList1->Maximum = 5;
    dfsMRUFileList1->AddToTop = true;
    dfsMRUFileList1->RemoveOnClick = true;
    dfsMRUFileList1->UseRegistry = true;
    dfsMRUFileList1->AutoSave = true;
    dfsMRUFileList1->OnMRUItemClick = [this](const QString& path) { dfsMRUFileList1MRUItemClick(path); };

    // FormShow starts this timer when the command line names a document, whether or not that file
    // exists.
    tmrRefresh = new Timer(this);
    tmrRefresh->setObjectName(QStringLiteral("tmrRefresh"));
    tmrRefresh->setInterval(1);
    tmrRefresh->OnTimer = [this] { tmrRefreshTimer(); };
    // Works as a single shot, because its handler switches the timer off before it applies the
    // style. Several requests before it fires therefore lead to one restyle.
    fmrStayOnTopUpdate = new Timer(this);
    fmrStayOnTopUpdate->setObjectName(QStringLiteral("fmrStayOnTopUpdate"));
    fmrStayOnTopUpdate->setInterval(1);
    fmrStayOnTopUpdate->OnTimer = [this] { fmrStayOnTopUpdateTimer(); };

    ssImportDir = new StorageString(this);
    ssImportDir->setObjectName(QStringLiteral("ssImportDir"));

    createFileWatch();
}
