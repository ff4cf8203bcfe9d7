// The main window: the items, the refresh of the view and the sort modes.
#include "window/MainWindow.h"

#include "checklistview/ChecklistView.h"
#include "diagnostics/DebugLog.h"
#include "document/ChecklistDocument.h"
#include "widgets/Application.h"
#include "widgets/Timer.h"
#include "window/AboutBox.h"
#include "window/FindBar.h"
#include "window/StatusBar.h"

#include <QAction>
#include <QThread>
#include <QToolButton>

// The common refresh: title, commands that need a selected item, tick count, modified mark, then
// the order of the items. SkipSort true leaves the items where they are, for callers that must not
// move them; false ends with putInOrder. Nothing at all is refreshed while the document is
// loading, so a caller that needs the result of a load has to call again afterwards.
void MainWindow::UpdateView(bool SkipSort)
{
    if (m_document->isLoading())
        return;
    DebugLog1->Log(QStringLiteral("E"));
    showFile();
    const Actions& a = m_actions;
    a.Deleteitem1->setEnabled(lvMain->Selected() != nullptr);
    // Reads back the state just set on Deleteitem1, so it has to stay after that line.
    a.Change1->setEnabled(a.Deleteitem1->isEnabled());
    const ListItems* items = m_document->items();
    // Three ticked items in a list of ten read "3 checked of 10".
    StatusBar1->setPanelText(1, QString::asprintf("%d checked of %d", items->CheckedCount(), items->Count()));
    showModified();
    if (!SkipSort)
        m_document->putInOrder();
}

// Without an About box the title still ends in " - ", with nothing behind it.
void MainWindow::showFile()
{
    setWindowTitle(m_document->file() + QStringLiteral(" - ") + (frmAbout ? frmAbout->Caption() : QString()));
}

void MainWindow::showModified()
{
    const bool modified = m_document->isModified();
    StatusBar1->setPanelText(0, modified ? QStringLiteral("Modified") : QString());
    // Measured from the fixed text, not the shown one, so the panel keeps its width when the text
    // goes empty; the trailing spaces are its margin.
    StatusBar1->setPanelWidth(0, StatusBar1->fontMetrics().horizontalAdvance(QStringLiteral("Modified   ")));
    m_actions.Save1->setEnabled(modified);
}

// Every caption is followed by CR LF, the last one too; an empty list gives an empty string. The
// first pass only adds up the length, so that the text is allocated once: "Milk" and "Eggs" need 4
// + 2 + 4 + 2 = 12.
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

// Lays the list out anew by switching to the report style and back. The messages processed in
// between let other handlers run before this returns, so callers must be ready for that.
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
    // Stopped before the relayout, which processes messages: each rename gets one relayout, not a
    // repeating one.
    tmrRefresh->setEnabled(false);
    RelayoutList();
}

void MainWindow::Insertitem1Click()
{
    ListItem* item = m_document->insertItem(QStringLiteral("New Item"));
    // The relayout comes first, so that scrolling to the item and opening its editor work on the
    // final layout.
    RelayoutList();
    lvMain->MakeVisible(item);
    lvMain->EditCaption(item);
    // If no editor opened, no edit will finish the naming, so it is ended here.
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
    if (DebugLog1->LogMessageDlg(QStringLiteral("Are you sure you want to clear all the checkboxes?"), dkConfirmation,
                                 dbYes | dbNo) == mrNo)
        return;
    // Ticks decide the order in two of the three sort modes, hence the sorting refresh after it.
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
    // Left of the label is the checkbox: with a label starting at 20, a press at 12 counts as a
    // tick, one at 20 does not.
    if (X < lvMain->LabelRect(item).left()) {
        m_document->setModified(true);
        // Alphabetical order does not depend on ticks, so that mode goes on to the plain refresh
        // below.
        if (m_document->sortMode() != SortMode::Alphabetical) {
            // Shows the new tick in its old place for m_checkMoveDelay milliseconds before the
            // sort moves the item. The sleep blocks the window, so the delay must stay short. The
            // item is not used after this, as the messages processed may change the list.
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

// S is both the typed name and the answer: writing the old caption back into it drops the edit
// when another item already has that name.
void MainWindow::lvMainEdited(ListItem* Item, QString& S)
{
    if (ListItem* other = lvMain->FindCaption(Item->Index(), S)) {
        lvMain->setItemFocused(other);
        DebugLog1->LogMessageDlg(QStringLiteral("An item called ") + S + QStringLiteral(" already exists"), dkError, dbOK);
        S = Item->Caption();
        return;
    }
    // The item still has its old caption here, so the document gets both names.
    m_document->renaming(Item, S);
    UpdateView(false);
    // The relayout is left to the timer, so it runs after this handler has returned and not inside
    // the edit.
    tmrRefresh->setEnabled(true);
}

void MainWindow::lvMainChange(ListItem*, TItemChange Change)
{
    // A tick has marked the document; lvMainKeyChange, or the press, shows it.
    if (Change != ctState)
        UpdateView(false);
}

void MainWindow::PopupMenu1Popup() { UpdateView(true); }

// ---------------------------------------------------------------- sort modes

std::array<MainWindow::SortModeControls, 3> MainWindow::sortModes() const
{
    // The one table that ties each mode to its menu item, its button and their handlers; a new
    // mode needs a row here and a larger array size.
    const Actions& a = m_actions;
    const ToolBar& t = m_toolBar;
    return {{
        {SortMode::Alphabetical, a.AlphaSort, t.btnSortByAlpha, &MainWindow::AlphaSortClick, &MainWindow::btnSortByAlphaClick},
        {SortMode::UncheckedFirst, a.SortByUnChecked, t.btnSortByUnChecked, &MainWindow::SortByUnCheckedClick,
         &MainWindow::btnSortByUnCheckedClick},
        {SortMode::CheckedFirst, a.SortByChecked, t.btnSortByChecked, &MainWindow::SortByCheckedClick,
         &MainWindow::btnSortByCheckedClick},
    }};
}

// Checks the pair that belongs to the mode; it unchecks nothing itself.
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
    // Set before the refresh below, which sorts by the document's mode.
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
