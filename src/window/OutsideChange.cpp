#include "window/OutsideChange.h"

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

OutsideChange::OutsideChange(ChecklistDocument& document, ChecklistView* list, StatusBar* statusBar, DebugLog* log,
                             Window window, QWidget* parent)
    : QObject(parent), m_document(document), m_list(list), m_statusBar(statusBar), m_log(log), m_window(std::move(window))
{
    m_bar = new ChangedFileBar(parent);
    auto* box = static_cast<QVBoxLayout*>(parent->layout());
    box->insertWidget(box->indexOf(list), m_bar);
    connect(m_bar->btnReload, &QPushButton::clicked, this, guarded(m_bar->btnReload, [this] {
        if (m_window.mayDrop())
            reload();
    }));
    connect(m_bar->btnKeepMine, &QPushButton::clicked, this, guarded(m_bar->btnKeepMine, [this] {
        m_watch->accept();
    }));
    connect(m_bar->btnSave, &QPushButton::clicked, this, guarded(m_bar->btnSave, [this] { m_window.save(); }));
    connect(m_bar->btnSaveAs, &QPushButton::clicked, this, guarded(m_bar->btnSaveAs, [this] { m_window.saveAs(); }));

    m_watch = new DocumentWatcher(this);
    connect(m_watch, &DocumentWatcher::stateChanged, this, guarded(m_watch, [this](DiskState state) { show(state); }));
    // A reload under an open question would change the list the question is about.
    m_watch->MayTell = [] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); };

    // The watch follows the document's file. What fails here is reported as
    // the window's, whose document it is.
    connect(&document, &ChecklistDocument::loaded, this,
            guarded(parent, [this](const QString& path, const FileStamp& before) { m_watch->loaded(path, before); }));
    connect(&document, &ChecklistDocument::saved, this,
            guarded(parent, [this](const QString& path) { m_watch->saved(path); }));
    connect(&document, &ChecklistDocument::cleared, this, guarded(parent, [this] { m_watch->forget(); }));
}

void OutsideChange::show(DiskState state)
{
    switch (state) {
    case DiskState::Unchanged:
        m_bar->hide();
        break;
    case DiskState::Changed:
        // Nothing of the user's to lose: show what the file holds now.
        if (!m_document.isModified() && !m_list->IsEditing()) {
            m_bar->hide();
            reload();
            m_statusBar->showNote(kReloadedNote, kNoteMs);
        } else {
            m_document.setNoneSaved();
            m_log->Log(QStringLiteral("%1 was changed by another program; the list here has unsaved changes")
                           .arg(m_document.file()));
            m_bar->showFor(ChangedFileBar::Kind::Changed);
        }
        break;
    case DiskState::Gone:
        m_log->Log(QStringLiteral("%1 was deleted or moved by another program").arg(m_document.file()));
        m_bar->showFor(ChangedFileBar::Kind::Gone);
        // The list is now the only copy: closing asks, and Save writes it back.
        m_document.setNoneSaved();
        m_document.setModified(true);
        m_window.showState();
        break;
    }
}

void OutsideChange::reload()
{
    const ListItem* selected = m_list->Selected();
    const QString caption = selected ? selected->Caption() : QString();
    const int row = selected ? selected->Index() : -1;
    const int across = m_list->horizontalScrollBar()->value();
    const int down = m_list->verticalScrollBar()->value();
    m_log->Log(QStringLiteral("%1 was changed by another program and is read again").arg(m_document.file()));
    const QString file = m_document.file(); // the load names the document anew
    m_document.load(file);
    if (row >= 0) {
        if (ListItem* item = nearestCalled(m_document.items(), caption, row)) {
            m_list->setSelected(item);
            m_list->setItemFocused(item);
        }
    }
    m_list->horizontalScrollBar()->setValue(across);
    m_list->verticalScrollBar()->setValue(down);
    m_window.showState(); // the commands that follow the selection
}

bool OutsideChange::mayOverwrite()
{
    const QString& file = m_document.file();
    if (m_watch->path() != file || m_watch->check() != DiskState::Changed)
        return true;
    return m_log->LogMessageDlg(overwriteTheirsQuestion(file), dkConfirmation, dbYes | dbNo) == mrYes;
}
