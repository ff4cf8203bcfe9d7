#pragma once
// The main window: the widgets and the commands that show and change the
// checklist document. The document (ChecklistDocument) owns the items, the
// file, the unsaved changes, the history and the sort mode; the window reads
// what it shows from it and follows its signals. Its commands, menus and
// tool bar are built by WindowCommands; the watch on the open file
// (OutsideChange) and the recovery files (RecoveryKeeper) follow the
// document by themselves.
#include "checklist/ListItems.h"
#include "checklist/SortOrder.h"
#include "document/DocumentSession.h"
#include "storage/LogFont.h"
#include "widgets/MessageDialog.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class AboutBox;
class Canvas;
class ChecklistDocument;
class ChecklistView;
class DebugLog;
class FindBar;
class FormSettings;
class OutsideChange;
class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QToolButton;
class RecentFileList;
class RecoveryKeeper;
class ScriptService;
struct ScriptCommand;
struct ScriptOutcome;
class Registry;
class StatusBar;
class StorageString;
class Timer;
class WindowCommands;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The command line after the program name; the first entry, trimmed,
    // names the document to open at first show.
    explicit MainWindow(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The document the window shows.
    ChecklistDocument& document() { return *m_document; }
    // The wait after a check-box press before the item moves (ms); tests shorten it.
    void setCheckMoveDelay(int ms) { m_checkMoveDelay = ms; }
    // The desktop session ends; `AllowsInteraction` asks the session manager
    // whether a question may be shown, `Cancel` stops the logout.
    void FormCommitData(const std::function<bool()>& AllowsInteraction, const std::function<void()>& Cancel);
    // The program is asked to end without a session manager (SIGTERM, SIGHUP,
    // SIGINT): as at a session end that allows no question, the unsaved
    // changes go to the recovery file, which stays for the next start; the
    // settings are stored as at a close. The caller then ends the program.
    void endOnSignal();
    // The printout of the list, drawn on `canvas` (the printer's, or another).
    void DrawPrintout(Canvas& canvas);
    // The captions of the list in display order, each ending with CR LF.
    static QString ItemCaptions(const ChecklistView* List);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // A checklist file dropped on the window opens; text dropped on the list is pasted.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // ---- the commands, each one action in the menus, the tool bar and the
    // context menu, and the menus and the tool bar that hold them
    std::unique_ptr<WindowCommands> m_commands;

    // ---- the window's other widgets and components
    ChecklistView* lvMain = nullptr;
    FindBar* FindBar1 = nullptr;
    StatusBar* StatusBar1 = nullptr;
    DebugLog* DebugLog1 = nullptr;
    FormSettings* FormSettings1 = nullptr;
    RecentFileList* dfsMRUFileList1 = nullptr;
    Timer* tmrRefresh = nullptr;
    Timer* fmrStayOnTopUpdate = nullptr;
    StorageString* ssImportDir = nullptr;
    OutsideChange* m_outsideChange = nullptr;
    RecoveryKeeper* m_recovery = nullptr;
    // Commands from scripts for the open file, over the session bus.
    ScriptService* m_scripts = nullptr;

    // ---- state
    std::unique_ptr<ChecklistDocument> m_document;
    struct FileDialogs {
        FileDialogSettings OpenDialog1, SaveDialog1, opdImport;
        FileDialogSettings opdTasks, sdExport; // lists in other programs' formats
    } m_fileDialogs;
    // The settings the list font is read from and stored in, while the window is open.
    struct FontRegistry {
        std::unique_ptr<Registry> FFontWriter, FFontReader;
    } m_fontRegistry;
    // The record the list font was made from: it keeps what a QFont cannot
    // hold (the character set above all) for storing the font again.
    LogFont m_listFontRecord;
    QStringList m_arguments;
    bool m_firstShown = false; // the first-show sequence has run
    bool FRestyling = false;
    int m_checkMoveDelay = 250;

    // ---- building the window
    void createComponents();
    void connectCommands();
    void createRecovery();
    void followDocument();

    // ---- window events
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    // The placement, the controls and the list font, as a close stores them.
    void storeSettings();
    void Exit1Click();
    void About1Click();

    // ---- items and view state
    void UpdateView(bool SkipSort);
    // What the document's file and mark show: the title, "Modified", Save.
    void showFile();
    void showModified();
    void RelayoutList();
    void tmrRefreshTimer();
    void Insertitem1Click();
    void Deleteitem1Click();
    void Change1Click();
    void UncheckAll1Click();
    void lvMainMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void lvMainKeyChange();
    void lvMainEdited(ListItem* Item, QString& S);
    void lvMainChange(ListItem* Item, TItemChange Change);
    void PopupMenu1Popup();
    // ---- the clipboard: items as text and as Markdown task lines
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    // Every task line of `text` not in the list yet as a new item, in one
    // step called `step`; says how many were left out.
    void pasteTasks(const QString& text, const QString& step);
    // ---- drops: what a drop at `pos` (the window's) would do, if anything
    enum class Drop { None, Open, Paste };
    Drop dropAt(const QMimeData* dropped, const QPoint& pos, const QObject* source) const;
    // ---- a command from a script for the open file: an edit like any other
    ScriptOutcome scriptCommand(const ScriptCommand& command);
    void Find1Click();
    void FindNext1Click();
    void FindPrevious1Click();
    void Undo1Click();
    void Redo1Click();
    void showStep(ListItem* item);
    void showHistory();
    // Drops the versions kept of documents no longer among the recent files.
    void keepRecentVersions();

    // ---- sort modes: each has a View menu item and a tool bar button,
    // both showing the document's mode
    struct SortModeControls {
        SortMode mode;
        QAction* menuItem;
        QToolButton* button;
        void (MainWindow::*menuClick)();
        void (MainWindow::*buttonClick)();
    };
    std::array<SortModeControls, 3> sortModes() const;
    void showSortMode(SortMode mode);
    void sortModeChosen(SortMode mode);
    void AlphaSortClick();
    void SortByUnCheckedClick();
    void SortByCheckedClick();
    void btnSortByAlphaClick();
    void btnSortByUnCheckedClick();
    void btnSortByCheckedClick();

    // ---- documents
    void New1Click();
    void Open1Click();
    void Save1Click();
    void Saveas1Click();
    void dfsMRUFileList1MRUItemClick(const QString& AFilename);
    // Asks whether to save unsaved changes first; false when the user cancelled
    // or the save did not write the file.
    bool confirmDiscard();
    // At a session end: waits for a save under way; a failure goes to the log.
    void finishSaveQuietly();
    // Save, asked for by `reporter` (the command, or the changed-file bar's button).
    void save(QObject* reporter);
    QPointer<QObject> m_saveReporter;
    // The questions and the Save as dialog the document's session asks through.
    DocumentSession::Ui sessionUi();

    // ---- text import
    void Import1Click();
    // ---- lists in other programs' formats: Markdown, todo.txt, plain text
    void Importtasks1Click();
    void Export1Click();
    // ---- window options
    void Font1Click();
    void LoadListFont();
    void SaveListFont();
    LogFont listFontRecord() const;
    void chkStayOnTopClick();
    void fmrStayOnTopUpdateTimer();
    void ApplyStayOnTop();
    void Viewhelp1Click();
    // ---- printing
    void Print1Click();
};

extern MainWindow* Form1;
extern QString AppDir;
