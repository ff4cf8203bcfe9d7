// The main window: undo and redo of the changes to the items.
#include "window/MainWindow.h"

#include "checklist/ItemHistory.h"

#include <QAbstractItemDelegate>

namespace {
// "&Undo Delete item"; "&Undo" alone when there is nothing to undo.
QString stepCaption(const QString& command, const QString& step)
{
    return step.isEmpty() ? command : command + QLatin1Char(' ') + step;
}
} // namespace

void MainWindow::createHistory()
{
    m_history = std::make_unique<ItemHistory>(lvMain->Items());
    const auto follow = [this] {
        Undo1->setText(stepCaption(QStringLiteral("&Undo"), m_history->undoText()));
        Undo1->setEnabled(m_history->canUndo());
        Redo1->setText(stepCaption(QStringLiteral("&Redo"), m_history->redoText()));
        Redo1->setEnabled(m_history->canRedo());
    };
    connect(m_history.get(), &ItemHistory::changed, this, follow);
    // An item comes back where resort() would put it: in the mode's order,
    // alphabetical within each group (the pre-sort), after its equals.
    m_history->PlaceOf = [this](QAnyStringView caption, bool checked) {
        const ListItems* items = lvMain->Items();
        const auto staysBefore = [&](const ListItem* item) {
            int c = compareItems(m_sortMode, false, item->Text(), item->Checked(), caption, checked);
            if (c == 0)
                c = compareItems(m_sortMode, true, item->Text(), item->Checked(), caption, checked);
            return c <= 0;
        };
        int first = 0, last = items->Count();
        while (first < last) {
            const int middle = first + (last - first) / 2;
            if (staysBefore(items->Item(middle)))
                first = middle + 1;
            else
                last = middle;
        }
        return first;
    };
    follow();
    // A new item's name is part of its insert until the editor the insert
    // opened has closed, with or without a name. This runs after the list's
    // own handling of the close, which reports the name; an editor closed as
    // the window goes finds the history gone, and the connection with it.
    connect(lvMain->itemDelegate(), &QAbstractItemDelegate::closeEditor, m_history.get(), &ItemHistory::endNaming);
}

void MainWindow::Undo1Click() { showStep(m_history->undo()); }

void MainWindow::Redo1Click() { showStep(m_history->redo()); }

void MainWindow::showStep(ListItem* item)
{
    // Back at the saved items the document has no unsaved changes.
    FModified = !m_history->isClean();
    if (item) {
        lvMain->setSelected(item);
        lvMain->setItemFocused(item);
    }
    UpdateView(false);
    if (item)
        lvMain->MakeVisible(item);
}
