// The main window: undo and redo of the changes to the items.
#include "window/MainWindow.h"

#include "checklist/ItemHistory.h"
#include "checklistview/ChecklistView.h"
#include "document/ChecklistDocument.h"

#include <QAction>

namespace {
// "&Undo Delete item"; "&Undo" alone when there is nothing to undo.
QString stepCaption(const QString& command, const QString& step)
{
    return step.isEmpty() ? command : command + QLatin1Char(' ') + step;
}
} // namespace

void MainWindow::showHistory()
{
    const ItemHistory& history = m_document->history();
    m_actions.Undo1->setText(stepCaption(QStringLiteral("&Undo"), history.undoText()));
    m_actions.Undo1->setEnabled(history.canUndo());
    m_actions.Redo1->setText(stepCaption(QStringLiteral("&Redo"), history.redoText()));
    m_actions.Redo1->setEnabled(history.canRedo());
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
