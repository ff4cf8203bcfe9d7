/*
 * Runs the checklist's main window: it builds menus, tool bar, list and timers in code and turns
 * user actions into changes of the list followed by a refresh. Handlers change the items or the
 * session first, then call UpdateView, which sets title, status bar and enabled states from the
 * current state and re-sorts unless told not to. FLoading silences refreshes while the list is
 * filled, FPresorting makes the comparison ignore the sort mode, and FRestyling keeps a remade
 * window from repeating its start. Settings, font and a command-line document are loaded at the
 * first show, not in the constructor.
 */
#include "Unit1.h"

#include "Application.h"
#include "CheckBox.h"
#include "CommandLine.h"
#include "DebugLog.h"
#include "DocumentFormat.h"
#include "DocumentSession.h"
#include "FmxUtils.h"
#include "FormSettings.h"
#include "Icons.h"
#include "ImportCleanup.h"
#include "ListFont.h"
#include "PrintLayout.h"
#include "ProgramIdentity.h"
#include "Printer.h"
#include "Registry.h"
#include "Unit2.h"
#include "WindowStyle.h"
#include "dfsMRUFileList.h"
#include "replace.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>

TForm1* Form1 = nullptr;
// Filled in FormCreate from the application object; Viewhelp1Click builds the help folder from it.
QString AppDir;

namespace {
// The recent-file list's key: the window's name and this.
const QString kRecentFilesKeySuffix = QStringLiteral("_MRU");
// The hint of "Stay on top" where the desktop cannot keep a window above the others.
const QString kNoStayOnTopHint =
    QStringLiteral("Has no effect on this desktop: Wayland does not let a program keep its window above others");

// Translates a dialog's result for the session. Whatever is neither Yes nor No becomes Cancel, so
// an unforeseen result is never read as a decision about the document.
DocumentSession::Answer sessionAnswer(TModalResult answer)
{
    switch (answer) {
    case mrYes:
        return DocumentSession::Answer::Yes;
    case mrNo:
        return DocumentSession::Answer::No;
    default: // Cancel, and the close box
        return DocumentSession::Answer::Cancel;
    }
}
} // namespace

// ---------------------------------------------------------------- StatusBar

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setContentsMargins(3, 0, 3, 0);
    }
    m_panels[0]->setAccessibleDescription(QStringLiteral("Document state"));
    m_panels[1]->setAccessibleDescription(QStringLiteral("Checked items"));
    addWidget(m_panels[0]);
    addWidget(m_panels[1], 1); // the last panel reaches the right edge
    // Only a starting width: UpdateView replaces it with a width measured in the bar's own font.
    setPanelWidth(0, 50);
}

// `panel` indexes m_panels directly, so it has to be 0 or 1.
void StatusBar::setPanelWidth(int panel, int width) { m_panels[panel]->setFixedWidth(width); }

// ------------------------------------------------------------------- TForm1

TForm1::TForm1(const QStringList& arguments, QWidget* parent)
    : QWidget(parent), m_arguments(arguments)
{
    setObjectName(QStringLiteral("Form1"));
    markAsForm(this);
    setWindowIcon(appIcon());
    // Designed at 120 pixels per inch; scaled to the screen's.
    const double scale = logicalDpiX() / 120.0;
    // At 96 pixels per inch the scale is 96 / 120 = 0.8, which gives a window of 556 by 384 at
    // (155, 152). The casts cut the fraction off: 696 * 0.8 is 556.8.
    setGeometry(int(194 * scale), int(191 * scale), int(696 * scale), int(480 * scale));
    // The parts come first: FormCreate reads the sort menu captions and writes them into the
    // button hints, so both have to exist by then.
    createComponents();
    FormCreate();
}

TForm1::~TForm1()
{
    // The list goes after the window's own members: from here on its events
    // must not reach them (an open rename editor closes as the list goes and
    // would report the edit).
    lvMain->OnEdited = nullptr;
    lvMain->OnMouseDown = nullptr;
    lvMain->OnKeyChange = nullptr;
    lvMain->Items()->OnChange = nullptr;
    lvMain->Items()->OnCompare = nullptr;
    lvMain->Items()->OnSortKey = nullptr;
    lvMain->Items()->OnSortStamp = nullptr;
    // The recent-file list stores itself as it goes; it goes while the log
    // still exists, so a failure to store it reaches the log.
    delete dfsMRUFileList1;
    dfsMRUFileList1 = nullptr;
    // The sink captures this window and writes to its log, so it must not stay set once they are
    // gone. It is dropped only now because the recent-file list above may still have had a failure
    // to report.
    Registry::setDiagnosticSink(nullptr);
    // Another window's entry is left alone: the global is cleared only when it still names this
    // one.
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::setHint(QToolButton* button, const QString& hint)
{
    button->setToolTip(hint);
    button->setAccessibleName(hint); // what a screen reader says for the picture
}

// Makes one picture button on Toolbar971, which has to exist already. With an action in `serves`,
// a click triggers that action, so button and menu item share one handler and a disabled action
// does nothing for either. With null no click is connected; the sort buttons use that and get
// their own handlers in createToolbar.
QToolButton* TForm1::addButton(const QString& name, const QString& hint, const QIcon& icon, QAction* serves)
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
    if (serves)
        connect(b, &QToolButton::clicked, this, [serves] { serves->trigger(); });
    Toolbar971->addWidget(b);
    return b;
}

void TForm1::createMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Creates a menu action and records its handler twice, in the connection and in m_onClick. The
    // map is what lets copyMenuItem give a context menu action the same handler later.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> onClick,
                       QKeySequence shortcut = {}) {
        auto* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(shortcut);
        if (onClick)
            connect(a, &QAction::triggered, this, guarded(a, [onClick](bool) { onClick(); }));
        // The connected lambda above holds its own copy, so moving the handler away here does not
        // empty it. Moved before the connect, it could leave the menu item without a handler.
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
    mnubar2Import = separator(File1, "mnubar2Import");
    Import1 = item(File1, "Import1", QStringLiteral("&Import"), [this] { Import1Click(); });
    mnubar1Import = separator(File1, "mnubar1Import");
    Print1 = item(File1, "Print1", QStringLiteral("&Print"), [this] { Print1Click(); });
    N2 = separator(File1, "N2");
    Exit2 = item(File1, "Exit2", QStringLiteral("E&xit"), [this] { Exit1Click(); });

    Edit1 = MainMenu1->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Insertitem1 = item(Edit1, "Insertitem1", QStringLiteral("Insert item"), [this] { Insertitem1Click(); },
                       QKeySequence(Qt::Key_Insert));
    Deleteitem1 = item(Edit1, "Deleteitem1", QStringLiteral("Delete item"), [this] { Deleteitem1Click(); },
                       QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    Change1 = item(Edit1, "Change1", QStringLiteral("&Change item"), [this] { Change1Click(); });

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

    // The context menu's items become copies of the Edit items at the first refresh.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (auto [ptr, name, caption] : {std::tuple{&One1, "One1", "One"}, std::tuple{&Two1, "Two1", "Two"},
                                      std::tuple{&Three1, "Three1", "Three"}}) {
        QAction* a = PopupMenu1->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        // The handler is looked up at each click instead of being bound here, because every
        // refresh that reaches copyMenuItem writes the map entry anew. Before the first one the
        // action has no entry, and a click does nothing.
        connect(a, &QAction::triggered, this, guarded(a, [this, a](bool) {
            if (auto it = m_onClick.find(a); it != m_onClick.end() && it->second)
                it->second();
        }));
        *ptr = a;
    }
    // A refresh just before the menu appears brings its copies up to date with the selection, on
    // which Delete and Change depend.
    connect(PopupMenu1, &QMenu::aboutToShow, this, guarded(PopupMenu1, [this] { PopupMenu1Popup(); }));
}

void TForm1::createToolbar()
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
    // The buttons take the menu actions as plain pointers, so createMenus has to run first: a null
    // action would give a button that looks right and does nothing.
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
    btnInsert->setFixedWidth(19);
    btnDelete = addButton(QStringLiteral("btnDelete"), QStringLiteral("Deleted currect item"), toolIcon(ToolIcon::Delete, Toolbar971), Deleteitem1);
    btnEdit = addButton(QStringLiteral("btnEdit"), QStringLiteral("Edit current item"), toolIcon(ToolIcon::Edit, Toolbar971), Change1);
    separator("ToolbarSep976");
    separator("ToolbarSep975");
    // The sort buttons get their hints in FormCreate, from the captions of the matching menu
    // items. They pass no action because they hold a checked state of their own, which
    // sortButtonClicked copies to the menu.
    btnSortByAlpha = addButton(QStringLiteral("btnSortByAlpha"), QString(), toolIcon(ToolIcon::SortAlpha, Toolbar971), nullptr);
    btnSortByUnChecked = addButton(QStringLiteral("btnSortByUnChecked"), QString(), toolIcon(ToolIcon::SortUnchecked, Toolbar971), nullptr);
    btnSortByChecked = addButton(QStringLiteral("btnSortByChecked"), QString(), toolIcon(ToolIcon::SortChecked, Toolbar971), nullptr);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton* b : {btnSortByAlpha, btnSortByUnChecked, btnSortByChecked}) {
        b->setCheckable(true);
        group->addButton(b);
    }
    // This happens before the toggled connections below are made, so it does not touch m_sortMode,
    // which keeps its initial value until a later toggle.
    btnSortByAlpha->setChecked(true);
    // The two signals do different jobs. toggled follows the checked state however it changed, so
    // a choice from the menu, which only calls setChecked on the button, updates m_sortMode too;
    // clicked is not emitted by setChecked, so the menu path does not run the button's handler as
    // well. Qt emits toggled before clicked, so the handler's sort already sees the new mode.
    for (const SortModeControls& c : sortModes()) {
        // The mode the buttons show, kept at hand for the comparison's million calls.
        connect(c.button, &QToolButton::toggled, this, [this] { m_sortMode = buttonSortMode(); });
        connect(c.button, &QToolButton::clicked, this, guarded(c.button, [this, c](bool) { (this->*c.buttonClick)(); }));
    }

    auto* blank = new QWidget(Toolbar971);
    blank->setObjectName(QStringLiteral("ToolbarSep977"));
    blank->setFixedWidth(16);
    Toolbar971->addWidget(blank);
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

// The order matters: the buttons need the menu actions, the list needs PopupMenu1, and the log has
// to exist before the registry sink that writes to it.
void TForm1::createComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createMenus();
    layout->setMenuBar(MainMenu1);
    createToolbar();
    layout->addWidget(Dock971);

    lvMain = new ListView(this);
    lvMain->setObjectName(QStringLiteral("lvMain"));
    lvMain->setAccessibleName(QStringLiteral("Checklist items"));
    // Arial Narrow, 20 pixels high at 120 pixels per inch: 12 points.
    QFont listFont(QStringLiteral("Arial Narrow"));
    listFont.setPointSize(12);
    lvMain->setFont(listFont);
    // A QFont has no field for a character set, so this record carries it beside the list's font
    // and is handed in again whenever a QFont is converted to a LogFont.
    m_listFontRecord.lfWeight = QFont::Normal;
    m_listFontRecord.lfCharSet = ANSI_CHARSET;
    m_listFontRecord = LogFont::fromQFont(listFont, lvMain->logicalDpiY(), m_listFontRecord);
    lvMain->PopupMenu = PopupMenu1;
    // The full comparison and the sort keys below both read m_sortMode and FPresorting, so they
    // describe the same order. A change to the order has to be made for both, or the keys would
    // disagree with lvMainCompare.
    lvMain->Items()->OnCompare = [this](const ListItem* a, const ListItem* b) { return lvMainCompare(a, b); };
    lvMain->Items()->CaptionKey = [](QAnyStringView caption, int word) {
        const SortKey key = captionSortKey(caption, word);
        return ListSortKey{key.bits, key.exact};
    };
    // Names the order the keys stand for: 0 for captions, 1 for unchecked first, 2 for checked
    // first. Presorting gives 0 whatever the mode, the same as alphabetical order, because both
    // sort by caption alone.
    lvMain->Items()->OnSortStamp = [this] {
        return FPresorting ? int(SortMode::Alphabetical) : int(m_sortMode);
    };
    // For words 0 and 1 the caption part comes from the item's own CaptionKey, and only mode and
    // check state are applied here. From word 2 on the key is worked out from the text itself.
    lvMain->Items()->OnSortKey = [this](const ListItem* item, int word) {
        if (word < 2) {
            const ListSortKey c = item->CaptionKey(word);
            const SortKey key = sortKey(m_sortMode, FPresorting, SortKey{c.bits, c.exact}, item->Checked(), word);
            return ListSortKey{key.bits, key.exact};
        }
        const SortKey key = sortKey(m_sortMode, FPresorting, item->Text(), item->Checked(), word);
        return ListSortKey{key.bits, key.exact};
    };
    lvMain->Items()->OnChange = [this](ListItem* item, TItemChange change) {
        runGuarded(lvMain, [&] { lvMainChange(item, change); });
    };
    lvMain->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) { lvMainMouseDown(b, s, x, y); };
    lvMain->OnKeyChange = [this] { lvMainKeyChange(); };
    lvMain->OnEdited = [this](ListItem* item, QString& s) { lvMainEdited(item, s); };
    layout->addWidget(lvMain, 1);

    StatusBar1 = new StatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);

    // The keyboard works in the list; Tab goes to "Stay on top" and back.
    lvMain->setFocus();
    setTabOrder(lvMain, chkStayOnTop);

    OpenDialog1 = {QStringLiteral("Checklist files|*.tkr|All files|*.*"), QStringLiteral(".tkr"), 1, false};
    // Left empty here: FormShow copies filter and extension from OpenDialog1, so both dialogs
    // offer the same file types.
    SaveDialog1 = {};
    opdImport = {QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*"), QString(), 1, true};

    DebugLog1 = new TDebugLog(this);
    DebugLog1->setObjectName(QStringLiteral("DebugLog1"));
    DebugLog1->Loaded();
    // Set once DebugLog1 exists, since the lambda logs through it. The guard keeps a failing log
    // from throwing back into the registry code that is reporting.
    Registry::setDiagnosticSink([this](const QString& message) { runGuarded(DebugLog1, [&] { DebugLog1->Log(message); }); });

    FormSettings1 = new TFormSettings(this);
    FormSettings1->setObjectName(QStringLiteral("FormSettings1"));
    FormSettings1->Product = kSettingsProduct;
    FormSettings1->IncludeMetrics = true;

    dfsMRUFileList1 = new TdfsMRUFileList(this);
    dfsMRUFileList1->setObjectName(QStringLiteral("dfsMRUFileList1"));
    dfsMRUFileList1->FileMenu = File1;
    dfsMRUFileList1->InsertSeparator = true;
    dfsMRUFileList1->UseSubmenu = false;
    dfsMRUFileList1->SubmenuName = QStringLiteral("Reopen");
    dfsMRUFileList1->MaxCaptionWidth = 200;
    dfsMRUFileList1->Maximum = 5;
    dfsMRUFileList1->AddToTop = true;
    // Choosing a recent file takes it off the list, so each way out of the click has to add it
    // again: LoadDocument does so on success and on failure, dfsMRUFileList1MRUItemClick when the
    // user cancels.
    dfsMRUFileList1->RemoveOnClick = true;
    dfsMRUFileList1->UseRegistry = true;
    dfsMRUFileList1->AutoSave = true;
    dfsMRUFileList1->OnMRUItemClick = [this](const QString& path) { dfsMRUFileList1MRUItemClick(path); };

    tmrRefresh = new Timer(this);
    tmrRefresh->setObjectName(QStringLiteral("tmrRefresh"));
    // One millisecond serves only to put the work off until control is back in the event loop. The
    // handlers of both timers switch their timer off first, so each enabling runs the work once.
    tmrRefresh->setInterval(1);
    tmrRefresh->OnTimer = [this] { tmrRefreshTimer(); };
    fmrStayOnTopUpdate = new Timer(this);
    fmrStayOnTopUpdate->setObjectName(QStringLiteral("fmrStayOnTopUpdate"));
    fmrStayOnTopUpdate->setInterval(1);
    fmrStayOnTopUpdate->OnTimer = [this] { fmrStayOnTopUpdateTimer(); };

    ssImportDir = new TStorageString(this);
    ssImportDir->setObjectName(QStringLiteral("ssImportDir"));
}

// ------------------------------------------------------------ window events

void TForm1::FormCreate()
{
    setWindowTitle(QStringLiteral("Tickora"));
    FLoading = false;
    // Each sort button's hint is its menu item's caption without the "&".
    for (const SortModeControls& c : sortModes())
        setHint(c.button, ReplaceAll(QStringLiteral("&"), c.menuItem->text(), QString()));
    FModified = false;
    AppDir = Application::instance().ExeDir();
    FRestyling = false;
    // Both registry objects live from here until FormClose, where the writer is used before they
    // are released.
    FFontWriter = std::make_unique<Registry>();
    FFontReader = std::make_unique<Registry>();
}

void TForm1::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous()) // not a restore from the task bar
        runGuarded(this, [this] { FormShow(); });
}

void TForm1::FormShow()
{
    if (frmAbout)
        frmAbout->setCaption(QStringLiteral("Tickora"));
    // Import is hidden at each of these shows, and the two separators around it take their
    // visibility from it, so no stray lines stay in the File menu.
    Import1->setVisible(false);
    mnubar1Import->setVisible(Import1->isVisible());
    mnubar2Import->setVisible(Import1->isVisible());
    // The first-show sequence runs once per window: later shows (a restyle,
    // the error report lifting a stay-on-top window) must not reload the
    // settings, the recent files or the document over the user's edits.
    if (FRestyling || m_firstShown)
        return;
    m_firstShown = true;

    if (!canStayOnTop(windowPlatform())) {
        DebugLog1->Log(QStringLiteral("Stay on top has no effect here: the %1 platform cannot keep a window above others")
                           .arg(windowPlatform()));
    }
    // If this changes the "Stay on top" box, its stateChanged signal starts fmrStayOnTopUpdate, so
    // the window is restyled after this show has been handled and not in the middle of it.
    FormSettings1->LoadSettings();
    dfsMRUFileList1->setAutoSaveName(FormSettings1->RegistryPath());
    // The object name is "Form1", so the key is "Form1_MRU". Renaming the object would lead to
    // another key, and the stored recent files would no longer be found.
    dfsMRUFileList1->setAutoSaveKey(objectName() + kRecentFilesKeySuffix);
    LoadListFont();
    SaveDialog1.filter = OpenDialog1.filter;
    SaveDialog1.defaultExt = OpenDialog1.defaultExt;
    // Set before the command-line file is tried: if loading throws, showEvent's guard catches it
    // and the window stays open under this name with an empty list.
    FCurrentFile = DocumentSession::Untitled;

    const QString argument = commandLineDocument(m_arguments);
    // A name that is no existing file is passed over without a message, and the document stays
    // untitled. The timers start in either case, so the list is laid out again once this show is
    // over.
    if (!argument.isEmpty()) {
        if (QFileInfo(argument).isFile())
            LoadDocument(argument);
        tmrRefresh->setEnabled(true);
        fmrStayOnTopUpdate->setEnabled(true);
    }
}

void TForm1::closeEvent(QCloseEvent* e)
{
    bool canClose = false;
    // Starts as true and falls only after FormCloseQuery has returned, so a save that throws on
    // the way counts as a refusal and the window stays open with its document.
    bool failed = true;
    runGuarded(this, [&] {
        FormCloseQuery(canClose);
        failed = false;
    });
    if (failed || !canClose) {
        e->ignore();
        return;
    }
    // The close is certain from here on; a refused one stores neither settings nor font.
    FormClose();
    e->accept();
}

void TForm1::FormCloseQuery(bool& CanClose)
{
    CanClose = false;
    if (!FModified) {
        CanClose = true;
        return;
    }
    CanClose = confirmDiscard();
}

void TForm1::FormClose()
{
    // A failed save of the settings is reported, and the window still closes.
    runGuarded(FormSettings1, [this] { FormSettings1->SaveSettings(); });
    // A font that cannot be stored is noted in the log; the window closes all the same.
    runGuarded(this, [this] {
        // Only Exception becomes a log line; anything else passes on to runGuarded.
        try {
            SaveListFont();
        } catch (const Exception& e) {
            DebugLog1->Log(QStringLiteral("The list font was not stored: ") + e.Message());
        }
    });
    // Released last, as SaveListFont writes through FFontWriter.
    FFontReader.reset();
    FFontWriter.reset();
}

// close() leads to closeEvent, so leaving by the menu asks about unsaved changes just as the close
// box does.
void TForm1::Exit1Click() { close(); }

void TForm1::About1Click()
{
    if (frmAbout)
        frmAbout->ShowModal();
}

// Hands the session the steps that need the window: the two questions, the choice of a name and
// the writing. Two of the callbacks capture this window, so the result must not outlive it; the
// callers here build a new one for each command.
DocumentSession::Ui TForm1::sessionUi()
{
    DocumentSession::Ui ui;
    // The save-changes question goes straight to the dialog and is not logged.
    ui.askSaveChanges = [](const QString& question) {
        return sessionAnswer(MessageDlg(question, dkWarning, dbYes | dbNo | dbCancel));
    };
    // An empty optional tells the session that the user cancelled, which differs from choosing any
    // name. The name proposed by the session is what the dialog opens with.
    ui.chooseFileName = [this](const QString& proposed) -> std::optional<QString> {
        FileDialogRequest request;
        request.fileName = proposed;
        request.filter = SaveDialog1.filter;
        request.filterIndex = SaveDialog1.filterIndex;
        request.defaultExt = SaveDialog1.defaultExt;
        if (!dialogs().saveFile(this, request))
            return std::nullopt;
        return withDefaultExtension(request.fileName, SaveDialog1.defaultExt);
    };
    ui.askOverwrite = [](const QString& question) {
        return sessionAnswer(MessageDlg(question, dkConfirmation, dbYes | dbNo | dbCancel));
    };
    // The callback gets no name: SaveDocument writes to FCurrentFile, so that has to hold the
    // chosen path before the session calls this.
    ui.write = [this] { SaveDocument(); };
    return ui;
}

// Returns false when the caller must stop and leave the document alone. The question's callback is
// wrapped only to learn whether the user chose Yes: a save was then tried, and what the window
// shows may be out of date. When the writing throws, the refresh here is skipped, but SaveDocument
// has already done its own.
bool TForm1::confirmDiscard()
{
    DocumentSession::Ui ui = sessionUi();
    bool saving = false;
    // The capture copies the former callback before the assignment replaces it, so the wrapper
    // calls the real dialog and not itself. `saving` is captured by reference, which holds because
    // `ui` does not leave this function.
    ui.askSaveChanges = [ask = ui.askSaveChanges, &saving](const QString& question) {
        const DocumentSession::Answer answer = ask(question);
        saving = answer == DocumentSession::Answer::Yes;
        return answer;
    };
    const bool mayGoOn = m_session.mayDiscard(ui);
    if (saving)
        UpdateView(true); // shows the outcome of the save
    return mayGoOn;
}

// ------------------------------------------------------ items and view state

void TForm1::UpdateView(bool SkipSort)
{
    // Callers change the state first and refresh afterwards, since everything below is read from
    // the current state. During a fill the call returns at once, so whoever sets FLoading has to
    // refresh after clearing it.
    if (FLoading)
        return;
    DebugLog1->Log(QStringLiteral("E"));
    // For a file "list.tkr" and the caption FormShow gives the about box, this reads "list.tkr -
    // Tickora". DrawPrintout passes the same title on to the page.
    setWindowTitle(FCurrentFile + QStringLiteral(" - ") + (frmAbout ? frmAbout->Caption() : QString()));
    Deleteitem1->setEnabled(lvMain->Selected() != nullptr);
    Change1->setEnabled(Deleteitem1->isEnabled());
    const int checked = lvMain->Items()->CheckedCount();
    StatusBar1->setPanelText(1, QString::asprintf("%d checked of %d", checked, lvMain->Items()->Count()));
    StatusBar1->setPanelText(0, FModified ? QStringLiteral("Modified") : QString());
    // Measured with the full word and three spaces even when the panel is empty, so the count
    // beside it does not jump as "Modified" comes and goes.
    StatusBar1->setPanelWidth(0, StatusBar1->fontMetrics().horizontalAdvance(QStringLiteral("Modified   ")));
    Save1->setEnabled(FModified);
    btnSave->setEnabled(Save1->isEnabled());
    // The two lists pair up by position: One1 becomes Insert, Two1 Delete and Three1 Change. The
    // enabled states set above have to be final by now, because the copies take them over.
    const QList<QAction*> edit{Insertitem1, Deleteitem1, Change1};
    const QList<QAction*> popup{One1, Two1, Three1};
    for (int i = 0; i < edit.size(); ++i)
        copyMenuItem(edit[i], popup[i]);
    btnSave->setEnabled(Save1->isEnabled());
    btnOpen->setEnabled(Open1->isEnabled());
    btnInsert->setEnabled(Insertitem1->isEnabled());
    btnDelete->setEnabled(Deleteitem1->isEnabled());
    btnEdit->setEnabled(Change1->isEnabled());
    // Only the sort depends on SkipSort. Passing true brings the display up to date and leaves the
    // items where they are, under the pointer or the keyboard focus.
    if (!SkipSort)
        resort();
}

void TForm1::copyMenuItem(QAction* from, QAction* to)
{
    to->setText(from->text());
    to->setCheckable(from->isCheckable());
    to->setChecked(from->isChecked());
    to->setEnabled(from->isEnabled());
    to->setShortcut(from->shortcut());
    to->setShortcutContext(Qt::WidgetShortcut); // shown, but the main menu's item owns the key
    to->setProperty("Tag", from->property("Tag"));
    to->setVisible(from->isVisible());
    m_onClick[to] = m_onClick[from];
}

QString TForm1::ItemCaptions(const ListView* List)
{
    // Two passes: the first adds up the length so that the text is allocated once, the second
    // joins. The 2 is the line break, which also follows the last caption: "milk" and "eggs" need
    // 4 + 2 + 4 + 2 = 12 characters.
    const ListItems* items = List->Items();
    qsizetype length = 0;
    for (int i = 0; i < items->Count(); ++i)
        length += items->Item(i)->Caption().size() + 2;
    QString text;
    text.reserve(length);
    for (int i = 0; i < items->Count(); ++i) {
        text += items->Item(i)->Caption();
        text += QLatin1String("\r\n");
    }
    return text;
}

void TForm1::resort()
{
    // Sorts by caption first and by the chosen mode second. The mode compares check states alone,
    // and the stable sort leaves equal items in caption order. Take "pay" unchecked, "Bread"
    // checked and "eggs" unchecked with unchecked first: the first pass gives Bread, eggs, pay,
    // the second eggs, pay, Bread. In alphabetical mode the second pass finds nothing to move.
    DebugLog1->Log(QStringLiteral("S"));
    ListItems* items = lvMain->Items();
    const auto logEnd = qScopeGuard([this] { DebugLog1->Log(QStringLiteral("e")); });
    BulkUpdate update(items);
    // Each pass sorts until the order stops changing. The sort is stable,
    // so that is after the second sort at the latest; the sort itself tells
    // whether it changed anything, which spares joining all captions twice
    // per sort to find out.
    auto sortUntilStable = [&] {
        while (items->Sort()) {
        }
    };
    {
        // The flag turns the comparison and the keys to captions alone. The guard clears it even
        // when a sort throws; left set, it would make later sorts ignore the chosen mode.
        FPresorting = true;
        const auto presorted = qScopeGuard([this] { FPresorting = false; });
        sortUntilStable();
    }
    sortUntilStable();
    update.end();
}

void TForm1::RelayoutList()
{
    // Switching the style to report and back makes the list lay itself out again. Pending events
    // are handled between the two switches, so other handlers may run before this returns.
    BulkUpdate update(lvMain->Items());
    lvMain->setViewStyle(vsReport);
    Application::instance().ProcessMessages();
    lvMain->setViewStyle(vsList);
    update.end();
}

void TForm1::tmrRefreshTimer()
{
    // Off before the work starts: RelayoutList handles pending events, and a timer still running
    // could fire again inside it.
    tmrRefresh->setEnabled(false);
    RelayoutList();
}

void TForm1::Insertitem1Click()
{
    ListItem* item = lvMain->Items()->Add();
    item->setCaption(QStringLiteral("New Item"));
    RelayoutList();
    // Set before the editor opens, so the added item counts as a change whatever becomes of the
    // rename.
    FModified = true;
    // Scrolled into view first, so the editor opens on an item the user can see. The typed caption
    // comes back through lvMainEdited.
    lvMain->MakeVisible(item);
    lvMain->EditCaption(item);
}

void TForm1::Deleteitem1Click()
{
    ListItem* item = lvMain->Selected();
    if (!item)
        return;
    lvMain->Items()->Delete(item->Index());
    FModified = true;
    UpdateView(false);
}

void TForm1::Change1Click()
{
    if (ListItem* item = lvMain->Selected())
        lvMain->EditCaption(item);
}

void TForm1::UncheckAll1Click()
{
    if (DebugLog1->LogMessageDlg(QStringLiteral("Are you sure you want to clear all the checkboxes?"), dkConfirmation,
                                 dbYes | dbNo) == mrNo)
        return;
    ListItems* items = lvMain->Items();
    // One repaint for the whole list instead of one per item.
    BulkUpdate update(items);
    // A changed check reaches lvMainChange as a state change, which only marks the document. The
    // list is therefore sorted once, by the refresh after the loop, and not per item.
    for (int i = 0; i < items->Count(); ++i)
        items->Item(i)->setChecked(false);
    update.end();
    FModified = true;
    UpdateView(false);
}

void TForm1::lvMainMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    ListItem* item = lvMain->GetItemAt(X, Y);
    if (!item) {
        UpdateView(true);
        return;
    }
    if (Button == Qt::RightButton) {
        // Selected before the refresh, so Delete and Change, with their copies in the context
        // menu, are enabled for the item under the pointer.
        lvMain->setSelected(item);
        FModified = true;
        Application::instance().ProcessMessages();
        UpdateView(true);
        return;
    }
    UpdateView(true);
    // Left of the caption lies the check box. With the label starting at 40, a press at 12 counts
    // as a tick and one at 60 does not.
    if (X < lvMain->LabelRect(item).left()) {
        FModified = true;
        // A tick cannot change alphabetical order, so only the other modes re-sort. There the
        // pending events are handled first, which lets the tick be painted, and the pause of
        // CheckMoveDelay milliseconds lets the user see it before the item moves. The pause holds
        // the window's thread, so no events are handled during it.
        if (!AlphaSort->isChecked()) {
            Application::instance().ProcessMessages();
            QThread::msleep(CheckMoveDelay);
            UpdateView(false);
            return;
        }
    }
    // FModified may have been set since the refresh above. Without this second one "Modified" and
    // the Save button would lag behind until something else refreshed the window.
    UpdateView(true);
}

void TForm1::lvMainKeyChange()
{
    // A tick or another selected item from the keyboard shows at once, as
    // after a mouse press; the tick has marked the document (lvMainChange).
    // Unlike a press, a tick never re-sorts, not even later: the item would
    // move away from the keyboard focus, and the next Down would go on from
    // wherever it went. It takes its place at the next sorting refresh.
    UpdateView(true);
}

void TForm1::lvMainEdited(ListItem* Item, QString& S)
{
    // S goes both ways: it brings the typed text and takes back the text to be used. Item still
    // has its former caption here, which is how a name already in the list is turned down: S is
    // set back to it.
    if (ListItem* other = lvMain->FindCaption(Item->Index(), S)) {
        lvMain->setItemFocused(other);
        DebugLog1->LogMessageDlg(QStringLiteral("An item called ") + S + QStringLiteral(" already exists"), dkError, dbOK);
        S = Item->Caption();
        return;
    }
    FModified = true;
    UpdateView(false);
    // The new layout waits for the timer, so it runs after this edit has been dealt with and not
    // from inside the editor's own callback.
    tmrRefresh->setEnabled(true);
}

void TForm1::lvMainChange(ListItem*, TItemChange Change)
{
    // Anything but a state change refreshes and re-sorts at once. For a list of 1000 items filled
    // without FLoading that could mean a sort per item, which is why replaceItems sets it.
    if (Change != ctState) {
        UpdateView(false);
        return;
    }
    // A tick from the keyboard changes the document too; without the mark,
    // closing would drop it without asking. lvMainKeyChange shows it.
    if (!FLoading)
        FModified = true;
}

void TForm1::PopupMenu1Popup() { UpdateView(true); }

// ---------------------------------------------------------------- sort modes

SortMode TForm1::sortMode() const { return m_sortMode; }

// The one table that ties a mode to its menu item, button and click handler; a new mode needs a
// row here. It is built from the member pointers at each call, so it is usable only after
// createMenus and createToolbar have made them.
std::array<TForm1::SortModeControls, 3> TForm1::sortModes() const
{
    return {{
        {SortMode::Alphabetical, AlphaSort, btnSortByAlpha, &TForm1::btnSortByAlphaClick},
        {SortMode::UncheckedFirst, SortByUnChecked, btnSortByUnChecked, &TForm1::btnSortByUnCheckedClick},
        {SortMode::CheckedFirst, SortByChecked, btnSortByChecked, &TForm1::btnSortByCheckedClick},
    }};
}

TForm1::SortModeControls TForm1::sortModeControls(SortMode mode) const
{
    for (const SortModeControls& c : sortModes())
        if (c.mode == mode)
            return c;
    // Reached only by a mode without a row in the table, which is then treated as alphabetical.
    return sortModes()[0];
}

SortMode TForm1::buttonSortMode() const
{
    // The comparison reads the mode from the toolbar buttons.
    for (const SortModeControls& c : sortModes())
        if (c.button->isChecked())
            return c.mode;
    return SortMode::Alphabetical;
}

int TForm1::lvMainCompare(const ListItem* Item1, const ListItem* Item2) const
{
    // Negative puts Item1 first. Outside alphabetical order two items with the same check state
    // give 0, which leaves their order to the stable sort.
    return compareItems(sortMode(), FPresorting, Item1->Text(), Item1->Checked(), Item2->Text(), Item2->Checked());
}

void TForm1::sortModeChosen(SortMode mode)
{
    // The menu's path. Checking the button updates m_sortMode through its toggled signal, so it
    // has to come before the refresh, which sorts by that mode.
    const SortModeControls c = sortModeControls(mode);
    c.menuItem->setChecked(true);
    c.button->setChecked(true);
    UpdateView(false);
}

void TForm1::sortButtonClicked(SortMode mode)
{
    // The button's path: the button has changed already, and the menu item follows it. setChecked
    // does not emit triggered, so this does not start sortModeChosen. Clicking the button that is
    // already down keeps it down and sorts again, which puts items ticked from the keyboard in
    // their place.
    const SortModeControls c = sortModeControls(mode);
    c.menuItem->setChecked(c.button->isChecked());
    UpdateView(false);
}

void TForm1::AlphaSortClick() { sortModeChosen(SortMode::Alphabetical); }
void TForm1::SortByUnCheckedClick() { sortModeChosen(SortMode::UncheckedFirst); }
void TForm1::SortByCheckedClick() { sortModeChosen(SortMode::CheckedFirst); }
void TForm1::btnSortByAlphaClick() { sortButtonClicked(SortMode::Alphabetical); }
void TForm1::btnSortByUnCheckedClick() { sortButtonClicked(SortMode::UncheckedFirst); }
void TForm1::btnSortByCheckedClick() { sortButtonClicked(SortMode::CheckedFirst); }

// ----------------------------------------------------------------- documents

void TForm1::LoadDocument(const QString& FileName)
{
    // The file is read completely before the list is touched; everything that can fail in reading
    // it happens while the old items are still there.
    DocumentTexts document;
    try {
        document = readDocumentTexts(FileName);
    } catch (...) {
        // A failed load keeps the document as it was; the path still goes
        // to the top of the recent files, where the user looked for it.
        dfsMRUFileList1->AddItem(FileName);
        throw;
    }
    // replaceItems gives the texts to the list before it fills the first item, so the list already
    // has them when setStoredCaption is called. That order has to stay.
    replaceItems(
        int(document.captions.size()),
        [&document](int i, ListItem* item) {
            item->setStoredCaption(document.captions[std::size_t(i)]);
            item->setChecked(document.checked[std::size_t(i)]);
        },
        [&document] { document = {}; }, // freed before the sort needs its memory
        std::move(document.texts));
    // The session learns the name first, because the recent files and the title below are taken
    // from FCurrentFile.
    m_session.opened(FileName);
    dfsMRUFileList1->AddItem(FCurrentFile);
    UpdateView(false);
}

void TForm1::replaceItems(int count, const std::function<void(int, ListItem*)>& fill, const std::function<void()>& filled,
                          CaptionStore texts)
{
    // Filled as a load fills: no refresh and no change of the document per item.
    FLoading = true;
    // The guard clears the flag even when filling throws; left set, it would silence every later
    // refresh. It is declared before the bulk update, so on the way out the update is destroyed
    // while changes are still ignored.
    const auto loaded = qScopeGuard([this] { FLoading = false; });
    ListItems* items = lvMain->Items();
    BulkUpdate update(items);
    // The old items go before the new texts come in, so no item of the former document is left
    // when the list takes them over.
    items->Clear();
    items->TakeTexts(std::move(texts));
    items->Reserve(count);
    for (int i = 0; i < count; ++i)
        fill(i, items->Add());
    if (filled)
        filled();
    update.end();
}

void TForm1::SaveDocument()
{
    const ListItems* items = lvMain->Items();
    // The items are written in the order the list holds them, so a saved file keeps the current
    // sorting. After a failure the path still joins the recent files and the window is refreshed
    // before the error goes on to the caller.
    try {
        const int count = items->Count();
        // Item 24, for example, is fetched at i = 8, its caption at i = 16, and both are read at i
        // = 24. The bounds tests keep the look-ahead inside the list, so the last items are simply
        // read without it.
        writeDocument(FCurrentFile, count, [items, count](qsizetype i) {
            // Sorted items lie scattered in memory: fetch ahead, the item
            // first and its caption once the item has arrived.
            if (i + 16 < count)
                __builtin_prefetch(items->Item(int(i) + 16));
            if (i + 8 < count)
                __builtin_prefetch(items->Item(int(i) + 8)->Text().data());
            const ListItem* item = items->Item(int(i));
            return DocumentItem{item->Text(), item->Checked()};
        });
    } catch (...) {
        dfsMRUFileList1->AddItem(FCurrentFile);
        UpdateView(true);
        throw;
    }
    dfsMRUFileList1->AddItem(FCurrentFile);
    UpdateView(true);
}

void TForm1::New1Click()
{
    if (!confirmDiscard())
        return;
    lvMain->Items()->Clear();
    m_session.cleared();
    // An empty list has nothing to sort, so the sort is skipped.
    UpdateView(true);
}

void TForm1::Open1Click()
{
    if (!confirmDiscard())
        return;
    FileDialogRequest request;
    request.filter = OpenDialog1.filter;
    request.filterIndex = OpenDialog1.filterIndex;
    request.defaultExt = OpenDialog1.defaultExt;
    if (!dialogs().openFile(this, request))
        return;
    FModified = false; // already asked
    // The old list is emptied here, before the file is read. If LoadDocument then throws, the
    // window is left with the empty new document, unlike a failed load from the recent files.
    New1Click();
    LoadDocument(request.fileName);
}

void TForm1::Save1Click()
{
    // SaveDocument refreshes too, but from inside the session's write step, before save() has
    // returned. The refresh below shows the state the session ends in.
    m_session.save(sessionUi());
    UpdateView(true);
}

void TForm1::Saveas1Click()
{
    if (m_session.saveAs(sessionUi()) == DocumentSession::SaveOutcome::Written)
        UpdateView(true);
}

void TForm1::dfsMRUFileList1MRUItemClick(const QString& AFilename)
{
    if (!confirmDiscard()) {
        dfsMRUFileList1->AddItem(AFilename); // the list took it out when it was chosen
        return;
    }
    // The list is not cleared first, so a file that cannot be read leaves the current document in
    // place.
    LoadDocument(AFilename);
}

// --------------------------------------------------------------- text import

void TForm1::Import1Click()
{
    FileDialogRequest request;
    request.filter = opdImport.filter;
    request.filterIndex = opdImport.filterIndex;
    request.initialDir = ssImportDir->TheString();
    request.fileMustExist = opdImport.fileMustExist;
    if (!dialogs().openFile(this, request))
        return;
    // The import replaces the document: unsaved changes are asked about first.
    if (!confirmDiscard())
        return;
    FModified = false; // already asked
    New1Click();

    const QString path = request.fileName;
    // The list is already empty at this point, so a refused import shows its reason over an empty
    // document.
    ImportResult result = readImport(path);
    if (result.outcome != ImportOutcome::Items) {
        DebugLog1->LogMessageDlg(importRefusal(result, path), dkError, dbAbort);
        return;
    }
    // The change events of every new item would each refresh and re-sort;
    // one refresh at the end shows the same.
    replaceItems(
        int(result.items.size()),
        [&result](int i, ListItem* item) {
            item->setCaption(std::move(result.items[i]));
            item->setChecked(false);
        },
        [&result] { result.items.clear(); });
    // Remembered only after an import that worked; the next import dialog starts in this folder.
    ssImportDir->setTheString(importFolder(path));
    UpdateView(false);
}

// ------------------------------------------------------------ window options

LogFont TForm1::listFontRecord() const
{
    // Combines the list's present font with the character set kept in m_listFontRecord, giving the
    // record that is stored at close.
    return LogFont::fromQFont(lvMain->font(), lvMain->logicalDpiY(), m_listFontRecord);
}

void TForm1::Font1Click()
{
    FontDialogRequest request{lvMain->font()};
    if (!dialogs().fontDialog(this, request))
        return;
    // Worked out in a local record, with the character set taken from the chosen writing system
    // and the former one passed along. A cancelled dialog has returned before this and changes
    // neither record nor font.
    LogFont record = LogFont::fromQFont(request.font, lvMain->logicalDpiY(), m_listFontRecord);
    record.lfCharSet = charSetForWritingSystem(request.writingSystem, record.lfCharSet);
    m_listFontRecord = record;
    lvMain->setFont(request.font);
    RelayoutList();
}

void TForm1::LoadListFont()
{
    // Without a stored record the list keeps the font createComponents gave it. The present record
    // goes in as the starting point for the reading.
    if (const std::optional<LogFont> record = readListFont(*FFontReader, FormSettings1->RegistryPath(), listFontRecord())) {
        m_listFontRecord = *record;
        lvMain->setFont(record->toQFont(lvMain->logicalDpiY()));
    }
}

void TForm1::SaveListFont() { writeListFont(*FFontWriter, FormSettings1->RegistryPath(), listFontRecord()); }

// The restyle makes the window anew, so it is left to the timer and does not happen inside the
// check box's own signal.
void TForm1::chkStayOnTopClick() { fmrStayOnTopUpdate->setEnabled(true); }

void TForm1::fmrStayOnTopUpdateTimer()
{
    fmrStayOnTopUpdate->setEnabled(false);
    ApplyStayOnTop();
}

void TForm1::ApplyStayOnTop()
{
    // Making the window anew would only make it flicker where it cannot stay on top.
    if (!canStayOnTop(windowPlatform()))
        return;
    // The restyle shows the window again, which leads back to FormShow; the flag makes that call
    // stop before the start-up steps. It is cleared on failure as well, or a first show still to
    // come would skip them.
    FRestyling = true;
    try {
        setStayOnTop(this, chkStayOnTop->isChecked());
    } catch (...) {
        FRestyling = false;
        throw;
    }
    FRestyling = false;
}

void TForm1::Viewhelp1Click()
{
    // The name is joined on without a separator, so AppDir has to end with one.
    const QString folder = AppDir + QStringLiteral("Help");
    // The user is not told; the log says why help did not open.
    const int result = ShellOpenDocument(QStringLiteral("Help.pdf"), QString(), folder, SW_SHOWNORMAL);
    // Follows the ShellExecute convention, in which results up to 32 are error codes and larger
    // ones mean the document was opened.
    if (result <= 32)
        DebugLog1->Log(QStringLiteral("Help.pdf in %1 did not open (%2)").arg(QDir::toNativeSeparators(folder)).arg(result));
}

// ------------------------------------------------------------------ printing

void TForm1::Print1Click()
{
    PrintDialogRequest request;
    // The dialog works on the same device the print jobs use, so the choices made in it apply to
    // them.
    request.printer = printer().device();
    if (!dialogs().printDialog(this, request))
        return;
    if (lvMain->Items()->Count() == 0) {
        DebugLog1->LogMessageDlg(QStringLiteral("There are no items to print. The list is empty"), dkError, dbCancel);
        return;
    }
    // Each copy is a job of its own; a failure ends its job and the copies after it.
    for (int copy = 0; copy < request.copies; ++copy) {
        Printer& p = printer();
        p.BeginDoc();
        try {
            DrawPrintout(p.canvas());
        } catch (...) {
            // The job is ended even though the drawing failed. An error from EndDoc is swallowed
            // here, and the bare throw below then passes on the drawing's own exception.
            try {
                p.EndDoc();
            } catch (...) {
                // The drawing's failure is the one to report.
            }
            throw;
        }
        // Outside the try block, so a failure to end the job is reported as it is and does not
        // lead to a second EndDoc.
        p.EndDoc();
    }
}

void TForm1::DrawPrintout(Canvas& canvas)
{
    const ListItems* items = lvMain->Items();
    // The list is passed as callbacks, so nothing is copied up front; the items must not change
    // until the drawing is done.
    PrintItems list;
    list.count = items->Count();
    list.caption = [items](int i) { return items->Item(i)->Caption(); };
    list.checked = [items](int i) { return items->Item(i)->Checked(); };
    std::function<void()> newPage;
    // Only the printer's own canvas can start a page on the printer. For any other canvas, such as
    // one that just measures, newPage stays empty and no page is requested from the device.
    if (&canvas == &printer().canvas())
        newPage = [] { printer().NewPage(); };
    drawChecklist(canvas, lvMain->font(), windowTitle(), list, newPage);
}
