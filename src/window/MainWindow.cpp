#include "window/MainWindow.h"

#include "checklistview/ChecklistView.h"
#include "controls/CheckBox.h"
#include "core/ProgramIdentity.h"
#include "desktop/WindowStyle.h"
#include "diagnostics/DebugLog.h"
#include "document/ChecklistDocument.h"
#include "settings/FormSettings.h"
#include "settings/RecentFileList.h"
#include "storage/Registry.h"
#include "widgets/Application.h"
#include "widgets/Timer.h"
#include "window/ChangedFileBar.h"
#include "window/DocumentWatcher.h"
#include "window/FindBar.h"
#include "window/Icons.h"
#include "window/StandardKeys.h"
#include "window/RecoveryKeeper.h"
#include "window/StatusBar.h"

#include <QAbstractItemDelegate>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

MainWindow* Form1 = nullptr;
QString AppDir;

namespace {
// The hint of "Stay on top" where the desktop cannot keep a window above the others.
const QString kNoStayOnTopHint =
    QStringLiteral("Has no effect on this desktop: Wayland does not let a program keep its window above others");
} // namespace

MainWindow::MainWindow(const QStringList& arguments, QWidget* parent)
    : QWidget(parent), m_document(std::make_unique<ChecklistDocument>()), m_arguments(arguments)
{
    setObjectName(QStringLiteral("Form1"));
    markAsForm(this);
    setWindowIcon(appIcon());
    // Designed at 120 pixels per inch; scaled to the screen's.
    const double scale = logicalDpiX() / 120.0;
    setGeometry(int(194 * scale), int(191 * scale), int(696 * scale), int(480 * scale));
    createComponents();
    FormCreate();
    createRecovery();
    followDocument();
}

MainWindow::~MainWindow()
{
    // From here on the list's events and the document's signals must not
    // reach the window (an open rename editor closes as the list goes and
    // would report the edit).
    lvMain->OnEdited = nullptr;
    lvMain->disconnect(this);
    m_document->disconnect(this);
    // The keeper of recovery files and the view go before the document
    // whose items they follow.
    delete m_recovery;
    m_recovery = nullptr;
    delete lvMain;
    lvMain = nullptr;
    // The recent-file list stores itself as it goes; it goes while the log
    // still exists, so a failure to store it reaches the log.
    delete dfsMRUFileList1;
    dfsMRUFileList1 = nullptr;
    Registry::setDiagnosticSink(nullptr);
    if (Form1 == this)
        Form1 = nullptr;
}

void MainWindow::setHint(QToolButton* button, const QString& hint)
{
    button->setToolTip(hint);
    button->setAccessibleName(hint); // what a screen reader says for the picture
}

QToolButton* MainWindow::addButton(const QString& name, const QString& hint, const QIcon& icon, QAction* serves)
{
    auto* b = new QToolButton(m_toolBar.Toolbar971);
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
        b->setEnabled(serves->isEnabled());
        connect(serves, &QAction::enabledChanged, b, &QWidget::setEnabled);
    }
    m_toolBar.Toolbar971->addWidget(b);
    return b;
}

void MainWindow::createMenus()
{
    Menus& m = m_menus;
    Actions& a = m_actions;
    m.MainMenu1 = new QMenuBar(this);
    m.MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto item = [this](QMenu* menu, const char* name, const QString& caption, void (MainWindow::*onClick)(),
                       QKeySequence shortcut = {}) {
        auto* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, guarded(action, [this, onClick](bool) { (this->*onClick)(); }));
        return action;
    };
    auto separator = [](QMenu* menu, const char* name) {
        QAction* action = menu->addSeparator();
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    m.File1 = m.MainMenu1->addMenu(QStringLiteral("&File"));
    m.File1->setObjectName(QStringLiteral("File1"));
    a.New1 = item(m.File1, "New1", QStringLiteral("&New"), &MainWindow::New1Click);
    a.Open1 = item(m.File1, "Open1", QStringLiteral("&Open"), &MainWindow::Open1Click);
    a.Save1 = item(m.File1, "Save1", QStringLiteral("&Save"), &MainWindow::Save1Click);
    a.Saveas1 = item(m.File1, "Saveas1", QStringLiteral("Save &as"), &MainWindow::Saveas1Click);
    a.mnubar2Import = separator(m.File1, "mnubar2Import");
    a.Import1 = item(m.File1, "Import1", QStringLiteral("&Import"), &MainWindow::Import1Click);
    a.mnubar1Import = separator(m.File1, "mnubar1Import");
    a.Print1 = item(m.File1, "Print1", QStringLiteral("&Print"), &MainWindow::Print1Click);
    a.N2 = separator(m.File1, "N2");
    a.Exit2 = item(m.File1, "Exit2", QStringLiteral("E&xit"), &MainWindow::Exit1Click);

    m.Edit1 = m.MainMenu1->addMenu(QStringLiteral("&Edit"));
    m.Edit1->setObjectName(QStringLiteral("Edit1"));
    a.Insertitem1 = item(m.Edit1, "Insertitem1", QStringLiteral("Insert item"), &MainWindow::Insertitem1Click,
                       QKeySequence(Qt::Key_Insert));
    a.Deleteitem1 = item(m.Edit1, "Deleteitem1", QStringLiteral("Delete item"), &MainWindow::Deleteitem1Click,
                       QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    a.Change1 = item(m.Edit1, "Change1", QStringLiteral("&Change item"), &MainWindow::Change1Click);
    a.N4 = separator(m.Edit1, "N4");
    a.Find1 = item(m.Edit1, "Find1", QStringLiteral("&Find…"), &MainWindow::Find1Click);
    a.FindNext1 = item(m.Edit1, "FindNext1", QStringLiteral("Find &Next"), &MainWindow::FindNext1Click);
    a.FindPrevious1 = item(m.Edit1, "FindPrevious1", QStringLiteral("Find &Previous"), &MainWindow::FindPrevious1Click);
    // Undo and Redo come after the design's own items, which the context menu copies.
    a.N1 = separator(m.Edit1, "N1");
    a.Undo1 = item(m.Edit1, "Undo1", QStringLiteral("&Undo"), &MainWindow::Undo1Click);
    a.Undo1->setShortcuts(QKeySequence::Undo);
    a.Redo1 = item(m.Edit1, "Redo1", QStringLiteral("&Redo"), &MainWindow::Redo1Click);
    a.Redo1->setShortcuts(QKeySequence::Redo);

    m.View1 = m.MainMenu1->addMenu(QStringLiteral("&View"));
    m.View1->setObjectName(QStringLiteral("View1"));
    a.AlphaSort = item(m.View1, "AlphaSort", QStringLiteral("&Alpha sort"), &MainWindow::AlphaSortClick);
    a.SortByUnChecked = item(m.View1, "SortByUnChecked", QStringLiteral("Sort by &unchecked"), &MainWindow::SortByUnCheckedClick);
    a.SortByChecked = item(m.View1, "SortByChecked", QStringLiteral("Sort by &checked"), &MainWindow::SortByCheckedClick);
    auto* sortGroup = new QActionGroup(this);
    sortGroup->setExclusive(true);
    for (QAction* mode : {a.AlphaSort, a.SortByUnChecked, a.SortByChecked}) {
        mode->setCheckable(true);
        sortGroup->addAction(mode);
    }
    a.AlphaSort->setChecked(true);
    a.N3 = separator(m.View1, "N3");
    a.Font1 = item(m.View1, "Font1", QStringLiteral("&Font"), &MainWindow::Font1Click);

    m.Tools1 = m.MainMenu1->addMenu(QStringLiteral("&Tools"));
    m.Tools1->setObjectName(QStringLiteral("Tools1"));
    a.UncheckAll1 = item(m.Tools1, "UncheckAll1", QStringLiteral("&Uncheck All"), &MainWindow::UncheckAll1Click);

    m.Help1 = m.MainMenu1->addMenu(QStringLiteral("&Help"));
    m.Help1->setObjectName(QStringLiteral("Help1"));
    a.Viewhelp1 = item(m.Help1, "Viewhelp1", QStringLiteral("&View help"), &MainWindow::Viewhelp1Click, QKeySequence(Qt::Key_F1));
    a.About1 = item(m.Help1, "About1", QStringLiteral("&About"), &MainWindow::About1Click);

    // The desktop's keys for its standard commands. Save as and Quit have
    // none on some desktops: there they get the keys most desktops use; F3
    // finds again wherever Ctrl+G does too.
    for (auto [action, key, also] : {std::tuple{a.New1, QKeySequence::New, QKeySequence()},
                                         std::tuple{a.Open1, QKeySequence::Open, QKeySequence()},
                                         std::tuple{a.Save1, QKeySequence::Save, QKeySequence()},
                                         std::tuple{a.Saveas1, QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                                         std::tuple{a.Print1, QKeySequence::Print, QKeySequence()},
                                         std::tuple{a.Exit2, QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
                                         std::tuple{a.Find1, QKeySequence::Find, QKeySequence()},
                                         std::tuple{a.FindNext1, QKeySequence::FindNext, QKeySequence(Qt::Key_F3)},
                                         std::tuple{a.FindPrevious1, QKeySequence::FindPrevious, QKeySequence(Qt::SHIFT | Qt::Key_F3)}})
        action->setShortcuts(standardKeys(key, also));

    // The context menu holds the first three Edit commands. Its entries keep
    // the design's names and show their command as it stands (caption, key,
    // enabled state); the key belongs to the main menu's item.
    m.PopupMenu1 = new QMenu(this);
    m.PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (auto [entry, name, command] : {std::tuple{&a.One1, "One1", a.Insertitem1}, std::tuple{&a.Two1, "Two1", a.Deleteitem1},
                                        std::tuple{&a.Three1, "Three1", a.Change1}}) {
        QAction* shown = m.PopupMenu1->addAction(command->text());
        shown->setObjectName(QString::fromLatin1(name));
        shown->setShortcutContext(Qt::WidgetShortcut);
        const auto follow = [shown, command = command] {
            shown->setText(command->text());
            shown->setCheckable(command->isCheckable());
            shown->setChecked(command->isChecked());
            shown->setEnabled(command->isEnabled());
            shown->setShortcut(command->shortcut());
            shown->setProperty("Tag", command->property("Tag"));
            shown->setVisible(command->isVisible());
        };
        follow();
        connect(command, &QAction::changed, shown, follow);
        connect(shown, &QAction::triggered, command, [command = command] { command->trigger(); });
        *entry = shown;
    }
    connect(m.PopupMenu1, &QMenu::aboutToShow, this, guarded(m.PopupMenu1, [this] { PopupMenu1Popup(); }));
}

void MainWindow::createToolbar()
{
    ToolBar& t = m_toolBar;
    const Actions& a = m_actions;
    t.Dock971 = new QWidget(this);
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
    t.btnNew = addButton(QStringLiteral("btnNew"), QStringLiteral("New checklist"), toolIcon(ToolIcon::New, bar), a.New1);
    t.btnOpen = addButton(QStringLiteral("btnOpen"), QStringLiteral("Open checklist file"), toolIcon(ToolIcon::Open, bar), a.Open1);
    t.btnSave = addButton(QStringLiteral("btnSave"), QStringLiteral("Save checklist file"), toolIcon(ToolIcon::Save, bar), a.Save1);
    separator("ToolbarSep971");
    t.btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("Print"), toolIcon(ToolIcon::Print, bar), a.Print1);
    separator("ToolbarSep972");
    t.btnExit = addButton(QStringLiteral("btnExit"), QStringLiteral("Exit"), toolIcon(ToolIcon::Exit, bar), a.Exit2);
    separator("ToolbarSep973");
    separator("ToolbarSep974");
    t.btnInsert = addButton(QStringLiteral("btnInsert"), QStringLiteral("Insert checklist item"), toolIcon(ToolIcon::Insert, bar), a.Insertitem1);
    t.btnInsert->setFixedWidth(19);
    t.btnDelete = addButton(QStringLiteral("btnDelete"), QStringLiteral("Deleted currect item"), toolIcon(ToolIcon::Delete, bar), a.Deleteitem1);
    t.btnEdit = addButton(QStringLiteral("btnEdit"), QStringLiteral("Edit current item"), toolIcon(ToolIcon::Edit, bar), a.Change1);
    separator("ToolbarSep976");
    separator("ToolbarSep975");
    t.btnSortByAlpha = addButton(QStringLiteral("btnSortByAlpha"), QString(), toolIcon(ToolIcon::SortAlpha, bar), nullptr);
    t.btnSortByUnChecked = addButton(QStringLiteral("btnSortByUnChecked"), QString(), toolIcon(ToolIcon::SortUnchecked, bar), nullptr);
    t.btnSortByChecked = addButton(QStringLiteral("btnSortByChecked"), QString(), toolIcon(ToolIcon::SortChecked, bar), nullptr);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton* b : {t.btnSortByAlpha, t.btnSortByUnChecked, t.btnSortByChecked}) {
        b->setCheckable(true);
        group->addButton(b);
    }
    t.btnSortByAlpha->setChecked(true);
    for (const SortModeControls& c : sortModes())
        connect(c.button, &QToolButton::clicked, this, guarded(c.button, [this, c](bool) { (this->*c.buttonClick)(); }));

    auto* blank = new QWidget(bar);
    blank->setObjectName(QStringLiteral("ToolbarSep977"));
    blank->setFixedWidth(16);
    bar->addWidget(blank);
    t.chkStayOnTop = new CheckBox(QStringLiteral("Stay on top"), bar);
    t.chkStayOnTop->setObjectName(QStringLiteral("chkStayOnTop"));
    t.chkStayOnTop->setMinimumSize(97, 17);
    bar->addWidget(t.chkStayOnTop);
    // Where the window cannot stay on top the box stays, and is kept with the
    // other settings, but says that it does nothing.
    if (!canStayOnTop(windowPlatform()))
        t.chkStayOnTop->setToolTip(kNoStayOnTopHint);
    // A state the settings restore counts as a click too.
    connect(t.chkStayOnTop, &QCheckBox::stateChanged, this, guarded(t.chkStayOnTop, [this] { chkStayOnTopClick(); }));
}

void MainWindow::createComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createMenus();
    layout->setMenuBar(m_menus.MainMenu1);
    createToolbar();
    layout->addWidget(m_toolBar.Dock971);

    // The list shows the document's items.
    lvMain = new ChecklistView(m_document->items(), this);
    lvMain->setObjectName(QStringLiteral("lvMain"));
    lvMain->setAccessibleName(QStringLiteral("Checklist items"));
    // Arial Narrow, 20 pixels high at 120 pixels per inch: 12 points.
    QFont listFont(QStringLiteral("Arial Narrow"));
    listFont.setPointSize(12);
    lvMain->setFont(listFont);
    m_listFontRecord.lfWeight = QFont::Normal;
    m_listFontRecord.lfCharSet = ANSI_CHARSET;
    m_listFontRecord = LogFont::fromQFont(listFont, lvMain->logicalDpiY(), m_listFontRecord);
    lvMain->PopupMenu = m_menus.PopupMenu1;
    connect(lvMain, &ChecklistView::mouseDown, this, guarded(lvMain, [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        lvMainMouseDown(b, s, x, y);
    }));
    connect(lvMain, &ChecklistView::keyChanged, this, guarded(lvMain, [this] { lvMainKeyChange(); }));
    lvMain->OnEdited = [this](ListItem* item, QString& s) { lvMainEdited(item, s); };
    layout->addWidget(lvMain, 1);

    FindBar1 = new FindBar(lvMain, this);
    FindBar1->setObjectName(QStringLiteral("FindBar1"));
    // What is sought is not a setting: the settings store passes the bar over.
    FindBar1->setProperty("Tag", -1);
    FindBar1->hide();
    connect(FindBar1, &FindBar::found, this, guarded(FindBar1, [this] { lvMainKeyChange(); }));
    layout->addWidget(FindBar1);

    StatusBar1 = new StatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);

    // The keyboard works in the list; Tab goes to "Stay on top" and back.
    lvMain->setFocus();
    setTabOrder(lvMain, m_toolBar.chkStayOnTop);

    m_fileDialogs.OpenDialog1 = {QStringLiteral("Checklist files|*.tkr|All files|*.*"), QStringLiteral(".tkr"), 1, false};
    m_fileDialogs.SaveDialog1 = {};
    m_fileDialogs.opdImport = {QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*"), QString(), 1, true};

    DebugLog1 = new DebugLog(this);
    DebugLog1->setObjectName(QStringLiteral("DebugLog1"));
    // A log that cannot be written never stops a command.
    DebugLog1->setFallBackToStandardError(true);
    DebugLog1->Loaded();
    Registry::setDiagnosticSink([this](const QString& message) { runGuarded(DebugLog1, [&] { DebugLog1->Log(message); }); });

    FormSettings1 = new FormSettings(this);
    FormSettings1->setObjectName(QStringLiteral("FormSettings1"));
    FormSettings1->Product = kSettingsProduct;
    FormSettings1->IncludeMetrics = true;

    dfsMRUFileList1 = new RecentFileList(this);
    dfsMRUFileList1->setObjectName(QStringLiteral("dfsMRUFileList1"));
    dfsMRUFileList1->FileMenu = m_menus.File1;
    dfsMRUFileList1->InsertSeparator = true;
    dfsMRUFileList1->MaxCaptionWidth = 200;
    dfsMRUFileList1->Maximum = 5;
    dfsMRUFileList1->AddToTop = true;
    dfsMRUFileList1->RemoveOnClick = true;
    dfsMRUFileList1->UseRegistry = true;
    dfsMRUFileList1->AutoSave = true;
    connect(dfsMRUFileList1, &RecentFileList::MRUItemClick, this,
            guarded(dfsMRUFileList1, [this](const QString& path) { dfsMRUFileList1MRUItemClick(path); }));

    tmrRefresh = new Timer(this);
    tmrRefresh->setObjectName(QStringLiteral("tmrRefresh"));
    tmrRefresh->setInterval(1);
    connect(tmrRefresh, &Timer::timeout, this, guarded(tmrRefresh, [this] { tmrRefreshTimer(); }));
    fmrStayOnTopUpdate = new Timer(this);
    fmrStayOnTopUpdate->setObjectName(QStringLiteral("fmrStayOnTopUpdate"));
    fmrStayOnTopUpdate->setInterval(1);
    connect(fmrStayOnTopUpdate, &Timer::timeout, this, guarded(fmrStayOnTopUpdate, [this] { fmrStayOnTopUpdateTimer(); }));

    ssImportDir = new StorageString(this);
    ssImportDir->setObjectName(QStringLiteral("ssImportDir"));

    createFileWatch();
}

void MainWindow::followDocument()
{
    ChecklistDocument* doc = m_document.get();
    // Each follows the document guarded: what fails in it is reported, and
    // never unwinds through the document's signal.
    const auto follow = [this, doc](auto signal, auto slot) { connect(doc, signal, this, guarded(this, slot)); };
    // The title, "Modified" and Save show the document's file and mark; the
    // sort modes' menu items and buttons its sort mode.
    follow(&ChecklistDocument::fileChanged, [this] { showFile(); });
    follow(&ChecklistDocument::modifiedChanged, [this] { showModified(); });
    follow(&ChecklistDocument::sortModeChanged, [this](SortMode mode) { showSortMode(mode); });
    // The refresh markers of the log around each putting in order.
    follow(&ChecklistDocument::ordering, [this] { DebugLog1->Log(QStringLiteral("S")); });
    follow(&ChecklistDocument::orderChanged, [this] { DebugLog1->Log(QStringLiteral("e")); });
    connect(doc, &ChecklistDocument::itemChanged, this,
            guarded(lvMain, [this](ListItem* item, TItemChange change) { lvMainChange(item, change); }));
    follow(&ChecklistDocument::itemsReplaced, [this] { UpdateView(false); });
    // The file watch, recovery and the recent files follow the document's life on disk.
    follow(&ChecklistDocument::loaded, [this](const QString& path, const FileStamp& before) { documentLoaded(path, before); });
    follow(&ChecklistDocument::loadFailed, [this](const QString& path) {
        // A failed load keeps the document as it was; the path still goes
        // to the top of the recent files, where the user looked for it.
        dfsMRUFileList1->AddItem(path);
    });
    follow(&ChecklistDocument::saved, [this](const QString& path) { documentSaved(path); });
    follow(&ChecklistDocument::saveFailed, [this](const QString& path) {
        dfsMRUFileList1->AddItem(path);
        UpdateView(true);
    });
    follow(&ChecklistDocument::cleared, [this] {
        FileWatch->forget();
        m_recovery->discard();
    });
    showHistory();
    connect(&doc->history(), &ItemHistory::changed, this, [this] { showHistory(); });
    // A new item's name is part of its insert until the editor the insert
    // opened has closed, with or without a name. This runs after the list's
    // own handling of the close, which reports the name.
    connect(lvMain->itemDelegate(), &QAbstractItemDelegate::closeEditor, doc, &ChecklistDocument::endNaming);
}
