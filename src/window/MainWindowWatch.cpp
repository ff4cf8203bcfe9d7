// The main window: the document's file changed, deleted or moved by another
// program while it is open here.
#include "window/MainWindow.h"

#include "checklistview/ChecklistView.h"
#include "diagnostics/DebugLog.h"
#include "document/ChecklistDocument.h"
#include "widgets/Application.h"
#include "window/ChangedFileBar.h"
#include "window/DocumentWatcher.h"
#include "window/StatusBar.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QString kReloadedNote = QStringLiteral("Reloaded: changed by another program");
const int kNoteMs = 5000;

QString overwriteTheirsQuestion(const QString& file)
{
    return QStringLiteral("%1 was changed by another program. Do you want to overwrite it with your changes?").arg(file);
}

// Of the items called `caption`, the one nearest to `row`: with repeated
// captions the selection stays where the user left it.
ListItem* nearestCalled(const ListItems* items, const QString& caption, int row)
{
    const int n = items->Count();
    for (int distance = 0; distance < n; ++distance) {
        for (const int i : {row - distance, row + distance}) {
            if (i >= 0 && i < n && items->Item(i)->Caption() == caption)
                return items->Item(i);
        }
    }
    return nullptr;
}

} // namespace

void MainWindow::createFileWatch()
{
    ChangeBar = new ChangedFileBar(this);
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->insertWidget(box->indexOf(lvMain), ChangeBar);
    connect(ChangeBar->btnReload, &QPushButton::clicked, this, guarded(ChangeBar->btnReload, [this] {
        if (confirmDiscard())
            ReloadFromDisk();
    }));
    connect(ChangeBar->btnKeepMine, &QPushButton::clicked, this, guarded(ChangeBar->btnKeepMine, [this] {
        FileWatch->accept();
    }));
    connect(ChangeBar->btnSave, &QPushButton::clicked, this, guarded(ChangeBar->btnSave, [this] { Save1Click(); }));
    connect(ChangeBar->btnSaveAs, &QPushButton::clicked, this, guarded(ChangeBar->btnSaveAs, [this] { Saveas1Click(); }));

    FileWatch = new DocumentWatcher(this);
    connect(FileWatch, &DocumentWatcher::stateChanged, this,
            guarded(FileWatch, [this](DiskState state) { FileWatchChange(state); }));
    // A reload under an open question would change the list the question is about.
    FileWatch->MayTell = [] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); };
}

void MainWindow::FileWatchChange(DiskState State)
{
    switch (State) {
    case DiskState::Unchanged:
        ChangeBar->hide();
        break;
    case DiskState::Changed:
        // Nothing of the user's to lose: show what the file holds now.
        if (!m_document->isModified() && !lvMain->IsEditing()) {
            ChangeBar->hide();
            ReloadFromDisk();
            StatusBar1->showNote(kReloadedNote, kNoteMs);
        } else {
            m_document->setNoneSaved();
            DebugLog1->Log(QStringLiteral("%1 was changed by another program; the list here has unsaved changes")
                               .arg(m_document->file()));
            ChangeBar->showFor(ChangedFileBar::Kind::Changed);
        }
        break;
    case DiskState::Gone:
        DebugLog1->Log(QStringLiteral("%1 was deleted or moved by another program").arg(m_document->file()));
        ChangeBar->showFor(ChangedFileBar::Kind::Gone);
        // The list is now the only copy: closing asks, and Save writes it back.
        m_document->setNoneSaved();
        m_document->setModified(true);
        UpdateView(true);
        break;
    }
}

void MainWindow::ReloadFromDisk()
{
    const ListItem* selected = lvMain->Selected();
    const QString caption = selected ? selected->Caption() : QString();
    const int row = selected ? selected->Index() : -1;
    const int across = lvMain->horizontalScrollBar()->value();
    const int down = lvMain->verticalScrollBar()->value();
    DebugLog1->Log(QStringLiteral("%1 was changed by another program and is read again").arg(m_document->file()));
    const QString file = m_document->file(); // the load names the document anew
    m_document->load(file);
    if (row >= 0) {
        if (ListItem* item = nearestCalled(m_document->items(), caption, row)) {
            lvMain->setSelected(item);
            lvMain->setItemFocused(item);
        }
    }
    lvMain->horizontalScrollBar()->setValue(across);
    lvMain->verticalScrollBar()->setValue(down);
    UpdateView(true); // the commands that follow the selection
}

bool MainWindow::MayOverwriteOnDisk()
{
    const QString& file = m_document->file();
    if (FileWatch->path() != file || FileWatch->check() != DiskState::Changed)
        return true;
    return DebugLog1->LogMessageDlg(overwriteTheirsQuestion(file), dkConfirmation, dbYes | dbNo) == mrYes;
}
