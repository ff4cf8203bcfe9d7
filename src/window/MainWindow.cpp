// The main window: putting it together, its events, the items and the view,
// undo and redo, the sort modes, finding, documents, text import, printing
// and the window options.
#include "window/MainWindow.h"

#include "checklist/ItemHistory.h"
#include "checklistview/ChecklistView.h"
#include "core/ProgramIdentity.h"
#include "core/TextReplace.h"
#include "desktop/CommandLine.h"
#include "desktop/DesktopLauncher.h"
#include "desktop/Translations.h"
#include "desktop/WindowStyle.h"
#include "diagnostics/DebugLog.h"
#include "document/ChecklistDocument.h"
#include "document/ImportCleanup.h"
#include "document/VersionStore.h"
#include "interchange/TaskFile.h"
#include "interchange/TaskLines.h"
#include "interchange/TaskMime.h"
#include "print/PrintLayout.h"
#include "print/Printer.h"
#include "scripting/ScriptBus.h"
#include "settings/FormSettings.h"
#include "settings/ListFont.h"
#include "settings/RecentFileList.h"
#include "storage/Registry.h"
#include "widgets/Application.h"
#include "widgets/Timer.h"
#include "window/AboutBox.h"
#include "window/FindBar.h"
#include "window/Icons.h"
#include "window/OutsideChange.h"
#include "window/RecoveryKeeper.h"
#include "window/StatusBar.h"
#include "window/WindowCommands.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// Null until something assigns it. The destructor clears it only if it still points to the window
// being destroyed, so a pointer to another window survives.
MainWindow* Form1 = nullptr;
// Empty until FormCreate fills it with the program's directory. Viewhelp1Click appends "Help" with
// nothing in between, so the value has to end with a separator.
QString AppDir;

namespace {
// The recent-file list's key: the window's name and this.
const QString kRecentFilesKeySuffix = QStringLiteral("_MRU");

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

// "&Undo Delete item"; "&Undo" alone when there is nothing to undo.
// "&Undo Tick": the command and the step it would take back, or the
// command alone.
QString stepCaption(const QString& command, const QString& withStep, const QString& step)
{
    return step.isEmpty() ? command : withStep.arg(step);
}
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
    // The versions of the list read and written here outlive the run, so
    // that a conflict copy that comes while the program is closed still
    // finds the version it came from.
    m_document->setVersionStore(std::make_shared<VersionStore>());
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
    // The keeper of recovery files, the file watch and the view go before
    // the document they follow.
    delete m_recovery;
    m_recovery = nullptr;
    delete m_outsideChange;
    m_outsideChange = nullptr;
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

void MainWindow::createComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_commands = std::make_unique<WindowCommands>(this);
    layout->setMenuBar(m_commands->menus.MainMenu1);
    layout->addWidget(m_commands->toolBar.Dock971);
    connectCommands();

    // The list shows the document's items.
    lvMain = new ChecklistView(m_document->items(), this);
    lvMain->setObjectName(QStringLiteral("lvMain"));
    lvMain->setAccessibleName(tr("Checklist items"));
    // Arial Narrow, 20 pixels high at 120 pixels per inch: 12 points.
    QFont listFont(QStringLiteral("Arial Narrow"));
    listFont.setPointSize(12);
    lvMain->setFont(listFont);
    m_listFontRecord.lfWeight = QFont::Normal;
    m_listFontRecord.lfCharSet = ANSI_CHARSET;
    m_listFontRecord = LogFont::fromQFont(listFont, lvMain->logicalDpiY(), m_listFontRecord);
    lvMain->PopupMenu = m_commands->menus.PopupMenu1;
    connect(lvMain, &ChecklistView::mouseDown, this,
            guarded(lvMain,
                    [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) { lvMainMouseDown(b, s, x, y); }));
    connect(lvMain, &ChecklistView::keyChanged, this, guarded(lvMain, [this] { lvMainKeyChange(); }));
    lvMain->OnEdited = [this](ListItem* item, QString& s) { lvMainEdited(item, s); };
    layout->addWidget(lvMain, 1);
    m_commands->addListKeys(lvMain);
    lvMain->setDragData([](const ListItem* item) { return taskMimeData(item->Caption(), item->Checked()); });
    setAcceptDrops(true);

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
    setTabOrder(lvMain, m_commands->toolBar.chkStayOnTop);

    m_fileDialogs.OpenDialog1 = {tr("Checklist files|*.tkr|All files|*.*"), QStringLiteral(".tkr"), 1, false};
    m_fileDialogs.SaveDialog1 = {};
    m_fileDialogs.opdImport = {tr("Text files (*.txt)|*.txt|All files (*.*)|*.*"), QString(), 1, true};
    m_fileDialogs.opdTasks = {tr("Task lists (*.md *.txt)|*.md;*.txt|All files (*.*)|*.*"), QString(), 1, true};
    m_fileDialogs.sdExport = {tr(kExportFilter), QStringLiteral(".md"), 1, false};

    DebugLog1 = new DebugLog(this);
    DebugLog1->setObjectName(QStringLiteral("DebugLog1"));
    // A log that cannot be written never stops a command.
    DebugLog1->setFallBackToStandardError(true);
    DebugLog1->Loaded();
    Registry::setDiagnosticSink(
        [this](const QString& message) { runGuarded(DebugLog1, [&] { DebugLog1->Log(message); }); });

    FormSettings1 = new FormSettings(this);
    FormSettings1->setObjectName(QStringLiteral("FormSettings1"));
    FormSettings1->Product = kSettingsProduct;
    FormSettings1->IncludeMetrics = true;

    dfsMRUFileList1 = new RecentFileList(this);
    dfsMRUFileList1->setObjectName(QStringLiteral("dfsMRUFileList1"));
    dfsMRUFileList1->FileMenu = m_commands->menus.File1;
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
    connect(fmrStayOnTopUpdate, &Timer::timeout, this,
            guarded(fmrStayOnTopUpdate, [this] { fmrStayOnTopUpdateTimer(); }));

    ssImportDir = new StorageString(this);
    ssImportDir->setObjectName(QStringLiteral("ssImportDir"));

    OutsideChange::Window window;
    window.mayDrop = [this] { return confirmDiscard(); };
    window.save = [this](QObject* reporter) { save(reporter); };
    window.saveAs = [this] { Saveas1Click(); };
    window.showState = [this] { UpdateView(true); };
    m_outsideChange = new OutsideChange(*m_document, lvMain, StatusBar1, DebugLog1, std::move(window), this);

    m_scripts = new ScriptService(
        [this](const ScriptCommand& command) {
            ScriptOutcome outcome = scriptFailure(command, tr("the window could not carry it out"));
            runGuarded(this, [&] { outcome = scriptCommand(command); });
            return outcome;
        },
        this);
}

void MainWindow::createRecovery()
{
    m_recovery = new RecoveryKeeper(*m_document, DebugLog1, this);
    // Shown once, for long enough to be read; the log has every failure.
    connect(m_recovery, &RecoveryKeeper::cannotKeep, this, [this](const QString& reason) {
        StatusBar1->showNote(tr("Unsaved changes cannot be kept for recovery"), 30000, reason);
    });
#ifndef QT_NO_SESSIONMANAGER
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(
            app, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) {
                runGuarded(this, [&] {
                    FormCommitData([&manager] { return manager.allowsInteraction(); },
                                   [&manager] { manager.cancel(); });
                });
            },
            Qt::DirectConnection);
    }
#endif
}

void MainWindow::connectCommands()
{
    const WindowCommands::Actions& a = m_commands->actions;
    // Each command's handler, guarded under the command's name.
    const std::pair<QAction*, void (MainWindow::*)()> handlers[] = {
        {a.New1, &MainWindow::New1Click},
        {a.Open1, &MainWindow::Open1Click},
        {a.Save1, &MainWindow::Save1Click},
        {a.Saveas1, &MainWindow::Saveas1Click},
        {a.Import1, &MainWindow::Import1Click},
        {a.Importtasks1, &MainWindow::Importtasks1Click},
        {a.Export1, &MainWindow::Export1Click},
        {a.Print1, &MainWindow::Print1Click},
        {a.Exit2, &MainWindow::Exit1Click},
        {a.Insertitem1, &MainWindow::Insertitem1Click},
        {a.Deleteitem1, &MainWindow::Deleteitem1Click},
        {a.Change1, &MainWindow::Change1Click},
        {a.Cut1, &MainWindow::Cut1Click},
        {a.Copy1, &MainWindow::Copy1Click},
        {a.Paste1, &MainWindow::Paste1Click},
        {a.Find1, &MainWindow::Find1Click},
        {a.FindNext1, &MainWindow::FindNext1Click},
        {a.FindPrevious1, &MainWindow::FindPrevious1Click},
        {a.Undo1, &MainWindow::Undo1Click},
        {a.Redo1, &MainWindow::Redo1Click},
        {a.AlphaSort, &MainWindow::AlphaSortClick},
        {a.SortByUnChecked, &MainWindow::SortByUnCheckedClick},
        {a.SortByChecked, &MainWindow::SortByCheckedClick},
        {a.Font1, &MainWindow::Font1Click},
        {a.UncheckAll1, &MainWindow::UncheckAll1Click},
        {a.Viewhelp1, &MainWindow::Viewhelp1Click},
        {a.About1, &MainWindow::About1Click},
    };
    for (auto [action, onClick] : handlers)
        connect(action, &QAction::triggered, this,
                guarded(action, [this, onClick = onClick](bool) { (this->*onClick)(); }));
    for (const SortModeControls& c : sortModes())
        connect(c.button, &QToolButton::clicked, this,
                guarded(c.button, [this, c](bool) { (this->*c.buttonClick)(); }));
    QMenu* popup = m_commands->menus.PopupMenu1;
    connect(popup, &QMenu::aboutToShow, this, guarded(popup, [this] { PopupMenu1Popup(); }));
    QCheckBox* stayOnTop = m_commands->toolBar.chkStayOnTop;
    // A state the settings restore counts as a click too.
    connect(stayOnTop, &QCheckBox::stateChanged, this, guarded(stayOnTop, [this] { chkStayOnTopClick(); }));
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
    // Scripts reach the window through the file it has open.
    follow(&ChecklistDocument::fileChanged,
           [this](const QString& file) { m_scripts->offer(m_document->isUntitled() ? QString() : file); });
    follow(&ChecklistDocument::modifiedChanged, [this] { showModified(); });
    follow(&ChecklistDocument::sortModeChanged, [this](SortMode mode) { showSortMode(mode); });
    // The refresh markers of the log around each putting in order.
    follow(&ChecklistDocument::ordering, [this] { DebugLog1->Log(QStringLiteral("S")); });
    follow(&ChecklistDocument::orderChanged, [this] { DebugLog1->Log(QStringLiteral("e")); });
    connect(doc, &ChecklistDocument::itemChanged, this,
            guarded(lvMain, [this](ListItem* item, TItemChange change) { lvMainChange(item, change); }));
    follow(&ChecklistDocument::itemsReplaced, [this] { UpdateView(false); });
    // The recent files follow the document's life on disk, after the file
    // watch and the keeper of recovery files, which follow it by themselves.
    follow(&ChecklistDocument::loaded, [this](const QString& path, const FileStamp&) {
        dfsMRUFileList1->AddItem(path);
        keepRecentVersions();
    });
    follow(&ChecklistDocument::loadFailed, [this](const QString& path) {
        // A failed load keeps the document as it was; the path still goes
        // to the top of the recent files, where the user looked for it.
        dfsMRUFileList1->AddItem(path);
    });
    follow(&ChecklistDocument::saved, [this](const QString& path) {
        dfsMRUFileList1->AddItem(path);
        keepRecentVersions();
        UpdateView(true);
    });
    follow(&ChecklistDocument::saveFailed, [this](const QString& path) {
        dfsMRUFileList1->AddItem(path);
        UpdateView(true);
    });
    // A save written in the background has ended: its outcome is told, a
    // failure reported as a save that fails at once is.
    connect(doc, &ChecklistDocument::saveEnded, this,
            [this] { runGuarded(m_saveReporter, [this] { m_document->endSave(); }); });
    showHistory();
    connect(&doc->history(), &ItemHistory::changed, this, [this] { showHistory(); });
    // A new item's name is part of its insert until the editor the insert
    // opened has closed, with or without a name. This runs after the list's
    // own handling of the close, which reports the name.
    connect(lvMain->itemDelegate(), &QAbstractItemDelegate::closeEditor, doc, &ChecklistDocument::endNaming);
}

void MainWindow::keepRecentVersions()
{
    // A document that left the recent files has no use for its versions,
    // unless its unsaved changes wait in a recovery file.
    VersionStore* store = m_document->versionStore();
    if (!store)
        return;
    store->prune(dfsMRUFileList1->Items(), m_recovery->store().folder());
    // The versions only help a later merge: a write that failed is noted, not shown.
    if (const QString why = store->takeError(); !why.isEmpty())
        DebugLog1->Log(QStringLiteral("The versions of the list were not kept: ") + why);
}

// -------------------------------------------------------------- window events

void MainWindow::FormCreate()
{
    setWindowTitle(QStringLiteral("Tickora"));
    // Each sort button's hint is its menu item's caption without the "&".
    for (const SortModeControls& c : sortModes())
        WindowCommands::setHint(c.button, ReplaceAll(QStringLiteral("&"), c.menuItem->text(), QString()));
    AppDir = Application::instance().ExeDir();
    FRestyling = false;
    m_fontRegistry.FFontWriter = std::make_unique<Registry>();
    m_fontRegistry.FFontReader = std::make_unique<Registry>();
}

void MainWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous()) // not a restore from the task bar
        runGuarded(this, [this] { FormShow(); });
}

void MainWindow::FormShow()
{
    if (frmAbout)
        frmAbout->setCaption(QStringLiteral("Tickora"));
    const WindowCommands::Actions& a = m_commands->actions;
    a.Import1->setVisible(false);
    a.mnubar1Import->setVisible(a.Import1->isVisible());
    a.mnubar2Import->setVisible(a.Import1->isVisible());
    // The first-show sequence runs once per window: later shows (a restyle,
    // the error report lifting a stay-on-top window) must not reload the
    // settings, the recent files or the document over the user's edits.
    if (FRestyling || m_firstShown)
        return;
    m_firstShown = true;

    if (!canStayOnTop(windowPlatform())) {
        DebugLog1->Log(
            QStringLiteral("Stay on top has no effect here: the %1 platform cannot keep a window above others")
                .arg(windowPlatform()));
    }
    FormSettings1->LoadSettings();
    dfsMRUFileList1->setAutoSaveName(FormSettings1->RegistryPath());
    dfsMRUFileList1->setAutoSaveKey(objectName() + kRecentFilesKeySuffix);
    LoadListFont();
    m_fileDialogs.SaveDialog1.filter = m_fileDialogs.OpenDialog1.filter;
    m_fileDialogs.SaveDialog1.defaultExt = m_fileDialogs.OpenDialog1.defaultExt;
    m_document->setFile(DocumentSession::Untitled);

    const QString argument = commandLineDocument(m_arguments);
    if (!argument.isEmpty()) {
        // A name that is there but no document (a folder, a pipe, a
        // device) is refused with its reason; only a missing one is ignored.
        // The refusal is reported and the first show goes on.
        if (QFileInfo::exists(argument))
            runGuarded(this, [&] { m_document->load(argument); });
        tmrRefresh->setEnabled(true);
        fmrStayOnTopUpdate->setEnabled(true);
    }
    m_recovery->offer(argument);
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    bool canClose = false;
    bool failed = true;
    runGuarded(this, [&] {
        FormCloseQuery(canClose);
        failed = false;
    });
    if (failed || !canClose) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void MainWindow::FormCloseQuery(bool& CanClose)
{
    // The name being typed first: it makes the document modified, so the
    // question below knows of it.
    lvMain->commitEdit();
    CanClose = false;
    // A save under way ends first: closing never drops a write half done,
    // and one that failed is reported and keeps the window open.
    m_document->finishSave();
    if (!m_document->isModified()) {
        CanClose = true;
        return;
    }
    CanClose = confirmDiscard();
}

void MainWindow::FormClose()
{
    storeSettings();
    // Closed: saved, or the changes were dropped on purpose.
    m_recovery->discard();
}

void MainWindow::endOnSignal()
{
    runGuarded(this, [this] {
        finishSaveQuietly();
        m_recovery->sessionEnds([] { return false; }, [] { return false; }, [] {});
    });
    storeSettings();
}

void MainWindow::finishSaveQuietly()
{
    // The session ends: a save under way is waited for, so that the unsaved
    // changes kept for recovery are those it left. No one can be told of a
    // failure now; the log says it.
    try {
        m_document->finishSave();
    } catch (const Exception& e) {
        DebugLog1->Log(QStringLiteral("The list was not saved: ") + e.Message());
    }
}

void MainWindow::storeSettings()
{
    // A failed save of the settings is reported, and the window still closes.
    runGuarded(FormSettings1, [this] { FormSettings1->SaveSettings(); });
    // A font that cannot be stored is noted in the log; the window closes all the same.
    runGuarded(this, [this] {
        try {
            SaveListFont();
        } catch (const Exception& e) {
            DebugLog1->Log(QStringLiteral("The list font was not stored: ") + e.Message());
        }
    });
    m_fontRegistry.FFontReader.reset();
    m_fontRegistry.FFontWriter.reset();
}

void MainWindow::FormCommitData(const std::function<bool()>& AllowsInteraction, const std::function<void()>& Cancel)
{
    finishSaveQuietly();
    m_recovery->sessionEnds(
        AllowsInteraction, [this] { return confirmDiscard(); }, Cancel);
}

void MainWindow::Exit1Click() { close(); }

void MainWindow::About1Click()
{
    if (frmAbout)
        frmAbout->ShowModal();
}

DocumentSession::Ui MainWindow::sessionUi()
{
    DocumentSession::Ui ui;
    // The save-changes question goes straight to the dialog and is not logged.
    ui.askSaveChanges = [](const QString& question) {
        return sessionAnswer(MessageDlg(question, dkWarning, dbYes | dbNo | dbCancel));
    };
    ui.chooseFileName = [this](const QString& proposed) -> std::optional<QString> {
        FileDialogRequest request = m_fileDialogs.SaveDialog1.request();
        request.fileName = proposed;
        if (!dialogs().saveFile(this, request))
            return std::nullopt;
        return withDefaultExtension(request.fileName, m_fileDialogs.SaveDialog1.defaultExt);
    };
    ui.askOverwrite = [](const QString& question) {
        return sessionAnswer(MessageDlg(question, dkConfirmation, dbYes | dbNo | dbCancel));
    };
    ui.mayOverwrite = [this] { return m_outsideChange->mayOverwrite(); };
    return ui;
}

bool MainWindow::confirmDiscard()
{
    DocumentSession::Ui ui = sessionUi();
    bool saving = false;
    ui.askSaveChanges = [ask = ui.askSaveChanges, &saving](const QString& question) {
        const DocumentSession::Answer answer = ask(question);
        saving = answer == DocumentSession::Answer::Yes;
        return answer;
    };
    const bool mayGoOn = m_document->mayDiscard(ui);
    if (saving)
        UpdateView(true); // shows the outcome of the save
    return mayGoOn;
}

// ------------------------------------------------------ items and the view

void MainWindow::UpdateView(bool SkipSort)
{
    if (m_document->isLoading())
        return;
    DebugLog1->Log(QStringLiteral("E"));
    showFile();
    const WindowCommands::Actions& a = m_commands->actions;
    a.Deleteitem1->setEnabled(lvMain->Selected() != nullptr);
    a.Change1->setEnabled(a.Deleteitem1->isEnabled());
    a.Cut1->setEnabled(a.Deleteitem1->isEnabled());
    a.Copy1->setEnabled(a.Deleteitem1->isEnabled());
    const ListItems* items = m_document->items();
    StatusBar1->setPanelText(1, tr("%1 checked of %2").arg(items->CheckedCount()).arg(items->Count()));
    showModified();
    if (!SkipSort)
        m_document->putInOrder();
}

void MainWindow::showFile()
{
    setWindowTitle(m_document->file() + QStringLiteral(" - ") + (frmAbout ? frmAbout->Caption() : QString()));
}

void MainWindow::showModified()
{
    const bool modified = m_document->isModified();
    StatusBar1->setPanelText(0, modified ? tr("Modified") : QString());
    StatusBar1->setPanelWidth(0, StatusBar1->fontMetrics().horizontalAdvance(tr("Modified   ")));
    m_commands->actions.Save1->setEnabled(modified);
}

QString MainWindow::ItemCaptions(const ChecklistView* List)
{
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

void MainWindow::RelayoutList()
{
    BulkUpdate update(m_document->items());
    lvMain->setViewStyle(vsReport);
    Application::instance().ProcessMessages();
    lvMain->setViewStyle(vsList);
    update.end();
}

void MainWindow::tmrRefreshTimer()
{
    tmrRefresh->setEnabled(false);
    RelayoutList();
}

void MainWindow::Insertitem1Click()
{
    ListItem* item = m_document->insertItem( //: The caption a new item has until the user names it
        tr("New Item"));
    RelayoutList();
    // The new item is the one the next key acts on (Space, F2, Shift+Del),
    // wherever its name sorts it to: not the item selected before.
    lvMain->setSelected(item);
    lvMain->setItemFocused(item);
    lvMain->MakeVisible(item);
    lvMain->EditCaption(item);
    if (!lvMain->IsEditing())
        m_document->endNaming();
}

void MainWindow::Deleteitem1Click()
{
    ListItem* item = lvMain->Selected();
    if (!item)
        return;
    m_document->removeItem(item);
    UpdateView(false);
}

void MainWindow::Change1Click()
{
    if (ListItem* item = lvMain->Selected())
        lvMain->EditCaption(item);
}

void MainWindow::UncheckAll1Click()
{
    if (DebugLog1->LogMessageDlg(tr("Are you sure you want to clear all the checkboxes?"), dkConfirmation, dbYes | dbNo)
        == mrNo)
        return;
    m_document->uncheckAll();
    UpdateView(false);
}

void MainWindow::lvMainMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    ListItem* item = lvMain->GetItemAt(X, Y);
    if (!item) {
        UpdateView(true);
        return;
    }
    if (Button == Qt::RightButton) {
        lvMain->setSelected(item);
        m_document->setModified(true);
        Application::instance().ProcessMessages();
        UpdateView(true);
        return;
    }
    UpdateView(true);
    if (X < lvMain->LabelRect(item).left()) {
        m_document->setModified(true);
        if (m_document->sortMode() != SortMode::Alphabetical) {
            Application::instance().ProcessMessages();
            QThread::msleep(m_checkMoveDelay);
            UpdateView(false);
            return;
        }
    }
    UpdateView(true);
}

void MainWindow::lvMainKeyChange()
{
    // A tick or another selected item from the keyboard shows at once, as
    // after a mouse press; the tick has marked the document (lvMainChange).
    // Unlike a press, a tick never re-sorts, not even later: the item would
    // move away from the keyboard focus, and the next Down would go on from
    // wherever it went. It takes its place at the next sorting refresh.
    UpdateView(true);
}

void MainWindow::lvMainEdited(ListItem* Item, QString& S)
{
    if (ListItem* other = lvMain->FindCaption(Item->Index(), S)) {
        lvMain->setItemFocused(other);
        DebugLog1->LogMessageDlg(tr("An item called %1 already exists").arg(S), dkError, dbOK);
        S = Item->Caption();
        return;
    }
    m_document->renaming(Item, S);
    UpdateView(false);
    // Placed by its new name: still the selected item, and in view.
    if (lvMain->Selected() == Item)
        lvMain->MakeVisible(Item);
    tmrRefresh->setEnabled(true);
}

void MainWindow::lvMainChange(ListItem*, TItemChange Change)
{
    // A tick has marked the document; lvMainKeyChange, or the press, shows it.
    if (Change != ctState)
        UpdateView(false);
}

void MainWindow::PopupMenu1Popup() { UpdateView(true); }

// ----------------------------------------------------------------- clipboard

void MainWindow::Cut1Click()
{
    ListItem* item = lvMain->Selected();
    if (!item)
        return;
    Copy1Click();
    m_document->removeItem(item, QStringLiteral(QT_TRANSLATE_NOOP("ItemHistory", "Cut")));
    UpdateView(false);
}

void MainWindow::Copy1Click()
{
    if (const ListItem* item = lvMain->Selected())
        QGuiApplication::clipboard()->setMimeData(taskMimeData(item->Caption(), item->Checked()));
}

void MainWindow::Paste1Click()
{
    pasteTasks(taskTextOf(QGuiApplication::clipboard()->mimeData()),
               QStringLiteral(QT_TRANSLATE_NOOP("ItemHistory", "Paste")));
}

void MainWindow::pasteTasks(const QString& text, const QString& step)
{
    lvMain->commitEdit();
    int leftOut = 0;
    const std::vector<TaskLine> tasks = newTaskLines(
        readTaskText(text), [this](const QString& caption) { return lvMain->FindCaption(-1, caption) != nullptr; },
        leftOut);
    std::vector<DocumentLine> lines;
    lines.reserve(tasks.size());
    for (const TaskLine& task : tasks)
        lines.push_back({task.caption, task.checked});
    const std::vector<ListItem*> added = m_document->addItems(step, lines);
    UpdateView(false);
    // The list selects one item: the first of the new ones as the list shows them.
    if (!added.empty()) {
        ListItem* first = *std::min_element(added.begin(), added.end(), [](const ListItem* a, const ListItem* b) {
            return a->Index() < b->Index();
        });
        lvMain->setSelected(first);
        lvMain->setItemFocused(first);
        lvMain->MakeVisible(first);
        UpdateView(true);
    }
    if (leftOut > 0) {
        const QString note = leftOut == 1 ? tr("1 line already in the list was left out")
                                          : tr("%1 lines already in the list were left out").arg(leftOut);
        DebugLog1->Log(note);
        StatusBar1->showNote(note, 10000);
    }
}

// --------------------------------------------------------------------- drops

MainWindow::Drop MainWindow::dropAt(const QMimeData* dropped, const QPoint& pos, const QObject* source) const
{
    if (!checklistFilesOf(dropped).isEmpty())
        return Drop::Open;
    // Other files are no text to paste (their names would be).
    const QList<QUrl> urls = dropped->urls();
    if (!urls.isEmpty() && !dropped->hasFormat(QString::fromLatin1(kMarkdownMime))
        && std::all_of(urls.cbegin(), urls.cend(), [](const QUrl& u) { return u.isLocalFile(); }))
        return Drop::None;
    // An item of this list dropped back on it is no new item.
    if (source == lvMain || !lvMain->geometry().contains(pos) || taskTextOf(dropped).isEmpty())
        return Drop::None;
    return Drop::Paste;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void MainWindow::dragMoveEvent(QDragMoveEvent* e)
{
    if (dropAt(e->mimeData(), e->position().toPoint(), e->source()) != Drop::None) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void MainWindow::dropEvent(QDropEvent* e)
{
    const Drop drop = dropAt(e->mimeData(), e->position().toPoint(), e->source());
    if (drop == Drop::None)
        return;
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // The drop's data lasts only as long as the event.
    const QString file = checklistFilesOf(e->mimeData()).value(0);
    const QString text = taskTextOf(e->mimeData());
    // A question may follow: the drag's source must not wait for it.
    QTimer::singleShot(0, this, guarded(this, [this, drop, file, text] {
                           if (drop == Drop::Paste) {
                               pasteTasks(text, QStringLiteral(QT_TRANSLATE_NOOP("ItemHistory", "Drop")));
                               return;
                           }
                           // As a document chosen from the recent files.
                           lvMain->commitEdit();
                           if (confirmDiscard())
                               m_document->load(file);
                       }));
}

// ------------------------------------------------------ commands from scripts

ScriptOutcome MainWindow::scriptCommand(const ScriptCommand& command)
{
    using Kind = ScriptCommand::Kind;
    if (std::optional<ScriptOutcome> refused = refusedScript(command))
        return *refused;
    const ListItems* items = m_document->items();
    switch (command.kind) {
    case Kind::List:
    case Kind::Export: {
        QString out;
        for (int i = 0; i < items->Count(); ++i) {
            const ListItem* item = items->Item(i);
            out += command.kind == Kind::List ? listedLine(item->Text(), item->Checked())
                                              : taskLine(command.format, item->Caption(), item->Checked());
            out += u'\n';
        }
        return ScriptOutcome{0, out, {}};
    }
    case Kind::Add:
        if (const ListItem* other = lvMain->FindCaption(-1, command.text)) {
            return scriptFailure(command, tr("an item called \"%1\" is already in %2")
                                              .arg(other->Caption(), m_document->file()));
        }
        m_document->addItems(QStringLiteral(QT_TRANSLATE_NOOP("ItemHistory", "Add item")),
                             {DocumentLine{command.text, false}});
        UpdateView(false);
        return {};
    case Kind::Tick:
    case Kind::Untick:
    case Kind::Remove:
        break;
    }
    const qsizetype found = findScriptItem(command.text, items->Count(),
                                           [items](qsizetype i) { return items->Item(int(i))->Text(); });
    if (found < 0) {
        return scriptFailure(command, tr("no item called \"%1\" in %2").arg(command.text, m_document->file()));
    }
    ListItem* item = items->Item(int(found));
    if (command.kind == Kind::Remove)
        m_document->removeItem(item);
    else
        item->setChecked(command.kind == Kind::Tick); // a tick to undo, as from the keyboard
    UpdateView(false);
    return {};
}

// ---------------------------------------------------------------- sort modes

std::array<MainWindow::SortModeControls, 3> MainWindow::sortModes() const
{
    const WindowCommands::Actions& a = m_commands->actions;
    const WindowCommands::ToolBar& t = m_commands->toolBar;
    return {{
        {SortMode::Alphabetical, a.AlphaSort, t.btnSortByAlpha, &MainWindow::AlphaSortClick,
         &MainWindow::btnSortByAlphaClick},
        {SortMode::UncheckedFirst, a.SortByUnChecked, t.btnSortByUnChecked, &MainWindow::SortByUnCheckedClick,
         &MainWindow::btnSortByUnCheckedClick},
        {SortMode::CheckedFirst, a.SortByChecked, t.btnSortByChecked, &MainWindow::SortByCheckedClick,
         &MainWindow::btnSortByCheckedClick},
    }};
}

void MainWindow::showSortMode(SortMode mode)
{
    for (const SortModeControls& c : sortModes()) {
        if (c.mode == mode) {
            c.menuItem->setChecked(true);
            c.button->setChecked(true);
        }
    }
}

void MainWindow::sortModeChosen(SortMode mode)
{
    m_document->setSortMode(mode);
    // Chosen again, the mode's item and button still show it.
    showSortMode(mode);
    UpdateView(false);
}

void MainWindow::AlphaSortClick() { sortModeChosen(SortMode::Alphabetical); }
void MainWindow::SortByUnCheckedClick() { sortModeChosen(SortMode::UncheckedFirst); }
void MainWindow::SortByCheckedClick() { sortModeChosen(SortMode::CheckedFirst); }
void MainWindow::btnSortByAlphaClick() { sortModeChosen(SortMode::Alphabetical); }
void MainWindow::btnSortByUnCheckedClick() { sortModeChosen(SortMode::UncheckedFirst); }
void MainWindow::btnSortByCheckedClick() { sortModeChosen(SortMode::CheckedFirst); }

// -------------------------------------------------------------------- finding

void MainWindow::Find1Click() { FindBar1->Open(); }
void MainWindow::FindNext1Click() { FindBar1->FindNext(); }
void MainWindow::FindPrevious1Click() { FindBar1->FindPrevious(); }

// ----------------------------------------------------------- undo and redo

void MainWindow::showHistory()
{
    const ItemHistory& history = m_document->history();
    m_commands->actions.Undo1->setText(stepCaption(tr("&Undo"),
                                                   //: %1 is the step, as "Tick" or "Delete item"
                                                   tr("&Undo %1"), history.undoText()));
    m_commands->actions.Undo1->setEnabled(history.canUndo());
    m_commands->actions.Redo1->setText(stepCaption(tr("&Redo"),
                                                   //: %1 is the step, as "Tick" or "Delete item"
                                                   tr("&Redo %1"), history.redoText()));
    m_commands->actions.Redo1->setEnabled(history.canRedo());
}

void MainWindow::Undo1Click() { showStep(m_document->undo()); }

void MainWindow::Redo1Click() { showStep(m_document->redo()); }

void MainWindow::showStep(ListItem* item)
{
    if (item) {
        lvMain->setSelected(item);
        lvMain->setItemFocused(item);
    }
    UpdateView(false);
    if (item)
        lvMain->MakeVisible(item);
}

// ----------------------------------------------------------------- documents

void MainWindow::New1Click()
{
    lvMain->commitEdit(); // a name still being typed belongs to the document
    if (!confirmDiscard())
        return;
    m_document->clear();
    UpdateView(true);
}

void MainWindow::Open1Click()
{
    lvMain->commitEdit();
    if (!confirmDiscard())
        return;
    FileDialogRequest request = m_fileDialogs.OpenDialog1.request();
    if (!dialogs().openFile(this, request))
        return;
    m_document->clear(); // already asked
    UpdateView(true);
    m_document->load(request.fileName);
}

void MainWindow::Save1Click() { save(m_commands->actions.Save1); }

void MainWindow::save(QObject* reporter)
{
    lvMain->commitEdit();
    // Written on a worker while the window stays live; saveEnded tells the
    // outcome, a failure reported as the command's that asked for the save.
    m_saveReporter = reporter;
    m_document->startSave(sessionUi());
    UpdateView(true);
}

void MainWindow::Saveas1Click()
{
    lvMain->commitEdit();
    if (m_document->saveAs(sessionUi()))
        UpdateView(true);
}

void MainWindow::dfsMRUFileList1MRUItemClick(const QString& AFilename)
{
    lvMain->commitEdit();
    if (!confirmDiscard()) {
        dfsMRUFileList1->AddItem(AFilename); // the list took it out when it was chosen
        return;
    }
    m_document->load(AFilename);
}

// --------------------------------------------------------------- text import

void MainWindow::Import1Click()
{
    lvMain->commitEdit();
    FileDialogRequest request = m_fileDialogs.opdImport.request();
    request.initialDir = ssImportDir->TheString();
    if (!dialogs().openFile(this, request))
        return;
    // The import replaces the document: unsaved changes are asked about first.
    if (!confirmDiscard())
        return;
    m_document->clear(); // already asked
    UpdateView(true);

    const QString path = request.fileName;
    ImportResult result = readImport(path);
    if (result.outcome != ImportOutcome::Items) {
        DebugLog1->LogMessageDlg(importRefusal(result, path), dkError, dbAbort);
        return;
    }
    // The change events of every new item would each refresh and re-sort;
    // the one refresh of the replaced list shows the same.
    m_document->replaceItems(
        int(result.items.size()),
        [&result](int i, ListItem* item) {
            item->setCaption(std::move(result.items[i]));
            item->setChecked(false);
        },
        [&result] { result.items.clear(); });
    ssImportDir->setTheString(importFolder(path));
}

// ------------------------------------------- lists in other programs' formats

void MainWindow::Importtasks1Click()
{
    lvMain->commitEdit();
    FileDialogRequest request = m_fileDialogs.opdTasks.request();
    if (!dialogs().openFile(this, request))
        return;
    if (!confirmDiscard())
        return;
    // Read before anything is dropped: a file that cannot be read leaves the list.
    int leftOut = 0;
    std::vector<TaskLine> tasks = newTaskLines(
        readTaskFile(request.fileName), [](const QString&) { return false; }, leftOut);
    m_document->clear(); // already asked
    m_document->replaceItems(int(tasks.size()), [&tasks](int i, ListItem* item) {
        item->setChecked(tasks[std::size_t(i)].checked);
        item->setCaption(std::move(tasks[std::size_t(i)].caption));
    });
    // A new list that is not yet a checklist on disk: Save asks for a name,
    // and closing asks first.
    m_document->setModified(true);
    UpdateView(true);
    if (leftOut > 0) {
        const QString note = leftOut == 1 ? tr("1 line of a caption already read was left out")
                                          : tr("%1 lines of captions already read were left out").arg(leftOut);
        DebugLog1->Log(note);
        StatusBar1->showNote(note, 10000);
    }
}

void MainWindow::Export1Click()
{
    lvMain->commitEdit();
    FileDialogRequest request = m_fileDialogs.sdExport.request();
    if (!m_document->isUntitled())
        request.fileName = QFileInfo(m_document->file()).completeBaseName();
    if (!dialogs().saveFile(this, request))
        return;
    const QString path = request.fileName;
    // The question Save as asks.
    if (QFileInfo::exists(path)
        && MessageDlg(DocumentSession::overwriteQuestion(path), dkConfirmation, dbYes | dbNo | dbCancel) != mrYes)
        return;
    const ListItems* items = m_document->items();
    // In the order shown.
    writeTaskFile(path, exportFormatFor(path, request.filterIndex), items->Count(), [items](qsizetype i) {
        const ListItem* item = items->Item(int(i));
        return TaskItem{item->Text(), item->Checked()};
    });
    StatusBar1->showNote(tr("Exported to %1").arg(QDir::toNativeSeparators(path)), 10000);
}

// ------------------------------------------------------------------ printing

void MainWindow::Print1Click()
{
    lvMain->commitEdit(); // the printout shows the name being typed
    PrintDialogRequest request;
    request.printer = printer().device();
    if (!dialogs().printDialog(this, request))
        return;
    if (m_document->items()->Count() == 0) {
        DebugLog1->LogMessageDlg(tr("There are no items to print. The list is empty"), dkError, dbCancel);
        return;
    }
    printCopies(printer(), request.copies, [this](Canvas& canvas) { DrawPrintout(canvas); });
}

void MainWindow::DrawPrintout(Canvas& canvas)
{
    const ListItems* items = m_document->items();
    PrintItems list;
    list.count = items->Count();
    list.caption = [items](int i) { return items->Item(i)->Caption(); };
    list.checked = [items](int i) { return items->Item(i)->Checked(); };
    std::function<void()> newPage;
    if (&canvas == &printer().canvas())
        newPage = [] { printer().NewPage(); };
    drawChecklist(canvas, lvMain->font(), windowTitle(), list, newPage);
}

// ------------------------------------------------------------ window options

LogFont MainWindow::listFontRecord() const
{
    return LogFont::fromQFont(lvMain->font(), lvMain->logicalDpiY(), m_listFontRecord);
}

void MainWindow::Font1Click()
{
    FontDialogRequest request{lvMain->font()};
    if (!dialogs().fontDialog(this, request))
        return;
    LogFont record = LogFont::fromQFont(request.font, lvMain->logicalDpiY(), m_listFontRecord);
    record.lfCharSet = charSetForWritingSystem(request.writingSystem, record.lfCharSet);
    m_listFontRecord = record;
    lvMain->setFont(request.font);
    RelayoutList();
}

void MainWindow::LoadListFont()
{
    Registry& reader = *m_fontRegistry.FFontReader;
    if (const std::optional<LogFont> record = readListFont(reader, FormSettings1->RegistryPath(), listFontRecord())) {
        m_listFontRecord = *record;
        lvMain->setFont(record->toQFont(lvMain->logicalDpiY()));
    }
}

void MainWindow::SaveListFont()
{
    writeListFont(*m_fontRegistry.FFontWriter, FormSettings1->RegistryPath(), listFontRecord());
}

void MainWindow::chkStayOnTopClick() { fmrStayOnTopUpdate->setEnabled(true); }

void MainWindow::fmrStayOnTopUpdateTimer()
{
    fmrStayOnTopUpdate->setEnabled(false);
    ApplyStayOnTop();
}

void MainWindow::ApplyStayOnTop()
{
    // Making the window anew would only make it flicker where it cannot stay on top.
    if (!canStayOnTop(windowPlatform()))
        return;
    FRestyling = true;
    try {
        setStayOnTop(this, m_commands->toolBar.chkStayOnTop->isChecked());
    } catch (...) {
        FRestyling = false;
        throw;
    }
    FRestyling = false;
}

void MainWindow::Viewhelp1Click()
{
    const QString folder = AppDir + QStringLiteral("Help");
    // The guide in the program's language where it is there ("Help.de.pdf").
    const QString guide = translatedFileName(folder, QStringLiteral("Help.pdf"), translationInEffect());
    // The user is not told; the log says why help did not open.
    const int result = ShellOpenDocument(guide, QString(), folder, SW_SHOWNORMAL);
    if (result <= 32)
        DebugLog1->Log(
            QStringLiteral("%1 in %2 did not open (%3)").arg(guide, QDir::toNativeSeparators(folder)).arg(result));
}
