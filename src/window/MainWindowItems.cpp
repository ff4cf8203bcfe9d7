// The main window: the items, the refresh of the view and the sort modes.
#include "window/MainWindow.h"

#include "checklist/ItemHistory.h"
#include "diagnostics/DebugLog.h"
#include "widgets/Application.h"
#include "window/AboutBox.h"
#include "window/StatusBar.h"

#include <QScopeGuard>
#include <QThread>

void MainWindow::UpdateView(bool SkipSort)
{
    if (FLoading)
        return;
    DebugLog1->Log(QStringLiteral("E"));
    setWindowTitle(FCurrentFile + QStringLiteral(" - ") + (frmAbout ? frmAbout->Caption() : QString()));
    Deleteitem1->setEnabled(lvMain->Selected() != nullptr);
    Change1->setEnabled(Deleteitem1->isEnabled());
    const int checked = lvMain->Items()->CheckedCount();
    StatusBar1->setPanelText(1, QString::asprintf("%d checked of %d", checked, lvMain->Items()->Count()));
    StatusBar1->setPanelText(0, FModified ? QStringLiteral("Modified") : QString());
    StatusBar1->setPanelWidth(0, StatusBar1->fontMetrics().horizontalAdvance(QStringLiteral("Modified   ")));
    Save1->setEnabled(FModified);
    const QList<QAction*> edit{Insertitem1, Deleteitem1, Change1};
    const QList<QAction*> popup{One1, Two1, Three1};
    for (int i = 0; i < edit.size(); ++i)
        copyMenuItem(edit[i], popup[i]);
    if (!SkipSort)
        resort();
}

void MainWindow::copyMenuItem(QAction* from, QAction* to)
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

void MainWindow::resort()
{
    DebugLog1->Log(QStringLiteral("S"));
    ListItems* items = lvMain->Items();
    const auto logEnd = qScopeGuard([this] { DebugLog1->Log(QStringLiteral("e")); });
    BulkUpdate update(items);
    // Known orders are kept up without sorting; the passes below give the
    // same order from scratch.
    if (items->Reorder(m_sortMode)) {
        update.end();
        return;
    }
    // Each pass sorts until the order stops changing. The sort is stable,
    // so that is after the second sort at the latest; the sort itself tells
    // whether it changed anything, which spares joining all captions twice
    // per sort to find out.
    auto sortUntilStable = [&] {
        while (items->Sort()) {
        }
    };
    {
        FPresorting = true;
        const auto presorted = qScopeGuard([this] { FPresorting = false; });
        sortUntilStable();
    }
    sortUntilStable();
    items->Ordered(m_sortMode);
    update.end();
}

void MainWindow::RelayoutList()
{
    BulkUpdate update(lvMain->Items());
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
    ListItem* item = m_history->insert(QStringLiteral("New Item"));
    RelayoutList();
    FModified = true;
    lvMain->MakeVisible(item);
    lvMain->EditCaption(item);
    if (!lvMain->IsEditing())
        m_history->endNaming();
}

void MainWindow::Deleteitem1Click()
{
    ListItem* item = lvMain->Selected();
    if (!item)
        return;
    m_history->remove(item);
    FModified = true;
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
    m_history->uncheckAll();
    FModified = true;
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
        FModified = true;
        Application::instance().ProcessMessages();
        UpdateView(true);
        return;
    }
    UpdateView(true);
    if (X < lvMain->LabelRect(item).left()) {
        FModified = true;
        if (!AlphaSort->isChecked()) {
            Application::instance().ProcessMessages();
            QThread::msleep(CheckMoveDelay);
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
        DebugLog1->LogMessageDlg(QStringLiteral("An item called ") + S + QStringLiteral(" already exists"), dkError, dbOK);
        S = Item->Caption();
        return;
    }
    m_history->renaming(Item, S);
    FModified = true;
    UpdateView(false);
    tmrRefresh->setEnabled(true);
}

void MainWindow::lvMainChange(ListItem* Item, TItemChange Change)
{
    if (Change != ctState) {
        UpdateView(false);
        return;
    }
    // A tick from the keyboard changes the document too; without the mark,
    // closing would drop it without asking. lvMainKeyChange shows it.
    if (!FLoading) {
        FModified = true;
        m_history->ticked(Item);
    }
}

void MainWindow::PopupMenu1Popup() { UpdateView(true); }

// ---------------------------------------------------------------- sort modes

SortMode MainWindow::sortMode() const { return m_sortMode; }

std::array<MainWindow::SortModeControls, 3> MainWindow::sortModes() const
{
    return {{
        {SortMode::Alphabetical, AlphaSort, btnSortByAlpha, &MainWindow::btnSortByAlphaClick},
        {SortMode::UncheckedFirst, SortByUnChecked, btnSortByUnChecked, &MainWindow::btnSortByUnCheckedClick},
        {SortMode::CheckedFirst, SortByChecked, btnSortByChecked, &MainWindow::btnSortByCheckedClick},
    }};
}

MainWindow::SortModeControls MainWindow::sortModeControls(SortMode mode) const
{
    for (const SortModeControls& c : sortModes())
        if (c.mode == mode)
            return c;
    return sortModes()[0];
}

SortMode MainWindow::buttonSortMode() const
{
    // The comparison reads the mode from the toolbar buttons.
    for (const SortModeControls& c : sortModes())
        if (c.button->isChecked())
            return c.mode;
    return SortMode::Alphabetical;
}

int MainWindow::lvMainCompare(const ListItem* Item1, const ListItem* Item2) const
{
    return compareItems(sortMode(), FPresorting, Item1->Text(), Item1->Checked(), Item2->Text(), Item2->Checked());
}

void MainWindow::sortModeChosen(SortMode mode)
{
    const SortModeControls c = sortModeControls(mode);
    c.menuItem->setChecked(true);
    c.button->setChecked(true);
    UpdateView(false);
}

void MainWindow::sortButtonClicked(SortMode mode)
{
    const SortModeControls c = sortModeControls(mode);
    c.menuItem->setChecked(c.button->isChecked());
    UpdateView(false);
}

void MainWindow::AlphaSortClick() { sortModeChosen(SortMode::Alphabetical); }
void MainWindow::SortByUnCheckedClick() { sortModeChosen(SortMode::UncheckedFirst); }
void MainWindow::SortByCheckedClick() { sortModeChosen(SortMode::CheckedFirst); }
void MainWindow::btnSortByAlphaClick() { sortButtonClicked(SortMode::Alphabetical); }
void MainWindow::btnSortByUnCheckedClick() { sortButtonClicked(SortMode::UncheckedFirst); }
void MainWindow::btnSortByCheckedClick() { sortButtonClicked(SortMode::CheckedFirst); }
