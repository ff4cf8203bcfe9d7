#pragma once
// The main window.
#include "document/DocumentSession.h"
#include "checklist/SortOrder.h"
#include "checklistview/ChecklistView.h"
#include "storage/LogFont.h"
#include "widgets/MessageDialog.h"
#include "widgets/Timer.h"
#include "window/FindBar.h"
#include "window/StatusBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>

class Canvas;
class DebugLog;
class FormSettings;
class StorageString;
class RecentFileList;
class AboutBox;
class ItemHistory;
class Registry;
class DocumentWatcher;
class ChangedFileBar;
enum class DiskState;
class RecoveryKeeper;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The command line after the program name; the first entry, trimmed,
    // names the document to open at first show.
    explicit MainWindow(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- components, in the order the window creates them
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction *New1, *Open1, *Save1, *Saveas1, *mnubar2Import, *Import1, *mnubar1Import, *Print1, *N2, *Exit2;
    QMenu* Edit1;
    QAction *Insertitem1, *Deleteitem1, *Change1, *N4, *Find1, *FindNext1, *FindPrevious1;
    QAction *N1, *Undo1, *Redo1;
    QMenu* View1;
    QAction *AlphaSort, *SortByUnChecked, *SortByChecked, *N3, *Font1;
    QMenu* Tools1;
    QAction* UncheckAll1;
    QMenu* Help1;
    QAction *Viewhelp1, *About1;
    QMenu* PopupMenu1;
    QAction *One1, *Two1, *Three1;

    QWidget* Dock971;
    QToolBar* Toolbar971;
    QToolButton *btnNew, *btnOpen, *btnSave, *btnPrint, *btnExit, *btnInsert, *btnDelete, *btnEdit;
    QToolButton *btnSortByAlpha, *btnSortByUnChecked, *btnSortByChecked;
    QCheckBox* chkStayOnTop;
    ChecklistView* lvMain;
    FindBar* FindBar1;
    StatusBar* StatusBar1;

    FileDialogSettings OpenDialog1, SaveDialog1, opdImport;
    DebugLog* DebugLog1;
    FormSettings* FormSettings1;
    RecentFileList* dfsMRUFileList1;
    Timer* tmrRefresh;
    Timer* fmrStayOnTopUpdate;
    StorageString* ssImportDir;


    // ---- window events
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void Exit1Click();
    void About1Click();

    // ---- items and view state
    void UpdateView(bool SkipSort);
    static QString ItemCaptions(const ChecklistView* List);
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
    void Undo1Click();
    void Redo1Click();

    // ---- sort modes
    int lvMainCompare(const ListItem* Item1, const ListItem* Item2) const;
    void AlphaSortClick();
    void SortByUnCheckedClick();
    void SortByCheckedClick();
    void btnSortByAlphaClick();
    void btnSortByUnCheckedClick();
    void btnSortByCheckedClick();

    // ---- documents
    void LoadDocument(const QString& FileName);
    void SaveDocument();
    void New1Click();
    void Open1Click();
    void Save1Click();
    void Saveas1Click();
    void dfsMRUFileList1MRUItemClick(const QString& AFilename);

    // ---- text import
    void Import1Click();
    // ---- window options
    void Font1Click();
    void LoadListFont();
    void SaveListFont();
    void chkStayOnTopClick();
    void fmrStayOnTopUpdateTimer();
    void ApplyStayOnTop();
    void Viewhelp1Click();
    // ---- printing
    void Print1Click();
    void DrawPrintout(Canvas& canvas);
    // ---- recovery of unsaved changes
    // At first show: offers the changes a crashed instance left to the
    // document of the command line (empty: an untitled one).
    void OfferRecovery(const QString& Argument);
    // The desktop session ends; `AllowsInteraction` asks the session manager
    // whether a question may be shown, `Cancel` stops the logout.
    void FormCommitData(const std::function<bool()>& AllowsInteraction, const std::function<void()>& Cancel);

    // ---- the document's file changed by another program (MainWindowWatch.cpp)
    DocumentWatcher* FileWatch;
    ChangedFileBar* ChangeBar;
    void createFileWatch();
    void FileWatchChange(DiskState State);
    void ReloadFromDisk();
    bool MayOverwriteOnDisk();

    // The wait after a check-box press before the item moves (ms); tests shorten it.
    int CheckMoveDelay = 250;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // ---- state: the window's own; tests and benchmarks reach it through
    // MainWindowAccess (tests/support).
    friend struct MainWindowAccess;
    DocumentSession m_session; // the document's file and unsaved changes
    bool FLoading = false;
    QString& FCurrentFile = m_session.CurrentFile;
    bool FPresorting = false;
    bool FRestyling = false;
    bool& FModified = m_session.Modified;
    std::unique_ptr<RecoveryKeeper> m_recovery; // goes before the session it reads
    void createRecovery();
    QString recoveryKey() const;
    std::unique_ptr<Registry> FFontWriter;
    std::unique_ptr<Registry> FFontReader;
    // The steps to undo and redo; undoing back to the saved items clears FModified.
    std::unique_ptr<ItemHistory> m_history;
    void createHistory();
    void showStep(ListItem* item);

    void createMenus();
    void createToolbar();
    void createComponents();
    static void setHint(QToolButton* button, const QString& hint);
    QToolButton* addButton(const QString& name, const QString& hint, const QIcon& icon, QAction* serves);
    void copyMenuItem(QAction* from, QAction* to);
    // The three sort modes: each has a View menu item and a tool bar button.
    struct SortModeControls {
        SortMode mode;
        QAction* menuItem;
        QToolButton* button;
        void (MainWindow::*buttonClick)();
    };
    std::array<SortModeControls, 3> sortModes() const;
    SortModeControls sortModeControls(SortMode mode) const;
    void sortModeChosen(SortMode mode);    // from the menu: menu item and button follow
    void sortButtonClicked(SortMode mode); // from the button: the menu item follows it
    void resort();
    SortMode sortMode() const;
    SortMode buttonSortMode() const;
    SortMode m_sortMode = SortMode::Alphabetical;
    // Asks whether to save unsaved changes first; false when the user cancelled
    // or the save did not write the file.
    bool confirmDiscard();
    // The questions, the Save as dialog and the writing the session needs.
    DocumentSession::Ui sessionUi();
    // Replaces every item with `count` new ones in one bulk update; `filled`
    // runs once they are all in, before the closing sort.
    // `texts` holds the captions fill sets with setStoredCaption, if any.
    void replaceItems(int count, const std::function<void(int, ListItem*)>& fill, const std::function<void()>& filled,
                      CaptionStore texts = {});

    QStringList m_arguments;
    std::map<QAction*, std::function<void()>> m_onClick; // OnClick of each menu item
    bool m_firstShown = false; // the first-show sequence has run
    // The record the list font was made from: it keeps what a QFont cannot
    // hold (the character set above all) for storing the font again.
    LogFont m_listFontRecord;
    LogFont listFontRecord() const;
};

extern MainWindow* Form1;
extern QString AppDir;
