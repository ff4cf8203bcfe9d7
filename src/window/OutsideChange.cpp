#include "window/OutsideChange.h"

#include "checklistview/ChecklistView.h"
#include "diagnostics/DebugLog.h"
#include "document/ChecklistDocument.h"
#include "document/ConflictCopy.h"
#include "document/DocumentFormat.h"
#include "widgets/Application.h"
#include "window/ChangedFileBar.h"
#include "window/DocumentWatcher.h"
#include "window/StatusBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

const int kNoteMs = 5000;

QString overwriteTheirsQuestion(const QString& file)
{
    return OutsideChange::tr("%1 was changed by another program. Do you want to overwrite it with your changes?")
        .arg(file);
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

QString conflictQuestion(const RenameConflict& conflict, std::size_t count)
{
    QString text = OutsideChange::tr("“%1” was renamed here to “%2” and by another program to “%3”.")
                       .arg(conflict.base, conflict.ours.caption, conflict.theirs.caption);
    if (count > 1)
        text += OutsideChange::tr(" (%n more renamed differently on both sides.)", nullptr, int(count - 1));
    return text;
}

// The name the history gives a merge, as it shows it.
QString mergeStep() { return QCoreApplication::translate("ItemHistory", "Merge"); }

} // namespace

OutsideChange::OutsideChange(ChecklistDocument& document, ChecklistView* list, StatusBar* statusBar, DebugLog* log,
                             Window window, QWidget* parent)
    : QObject(parent), m_document(document), m_list(list), m_statusBar(statusBar), m_log(log),
      m_window(std::move(window))
{
    m_bar = new ChangedFileBar(parent);
    auto* box = static_cast<QVBoxLayout*>(parent->layout());
    box->insertWidget(box->indexOf(list), m_bar);
    connect(m_bar->btnReload, &QPushButton::clicked, this, guarded(m_bar->btnReload, [this] {
                if (m_window.mayDrop())
                    reload();
            }));
    connect(m_bar->btnKeepMine, &QPushButton::clicked, this, guarded(m_bar->btnKeepMine, [this] {
                // Ours as it was before the other program's changes came in.
                if (m_bar->kind() == ChangedFileBar::Kind::Merged)
                    undoMerge();
                forgetMerge();
                m_bar->hide();
                m_watch->accept();
            }));
    connect(m_bar->btnUndoMerge, &QPushButton::clicked, this, guarded(m_bar->btnUndoMerge, [this] {
                const bool copy = m_bar->kind() == ChangedFileBar::Kind::MergedCopy;
                undoMerge();
                // Undone, a file's merge leaves the file changed; a copy's, nothing to say.
                if (copy)
                    m_bar->hide();
                else
                    m_bar->showFor(ChangedFileBar::Kind::Changed);
            }));
    connect(m_bar->btnShow, &QPushButton::clicked, this, guarded(m_bar->btnShow, [this] { selectFirstMerged(); }));
    const std::pair<QPushButton*, RenameConflict::Choice> choices[] = {
        {m_bar->btnKeepOurs, RenameConflict::Choice::KeepOurs},
        {m_bar->btnKeepTheirs, RenameConflict::Choice::KeepTheirs},
        {m_bar->btnKeepBoth, RenameConflict::Choice::KeepBoth},
    };
    for (const auto& [b, choice] : choices) {
        connect(b, &QPushButton::clicked, this, guarded(b, [this, choice = choice] {
                    if (m_pending)
                        m_background->settle(std::exchange(m_pending, nullptr), choice);
                }));
    }
    connect(&document.history(), &ItemHistory::changed, this, guarded(parent, [this] { showMergeState(); }));
    connect(m_bar->btnSave, &QPushButton::clicked, this,
            guarded(m_bar->btnSave, [this] { m_window.save(m_bar->btnSave); }));
    connect(m_bar->btnSaveAs, &QPushButton::clicked, this, guarded(m_bar->btnSaveAs, [this] { m_window.saveAs(); }));

    m_background = new BackgroundMerge(document, this);
    connect(m_background, &BackgroundMerge::ready, this,
            guarded(parent, [this](const std::shared_ptr<const BackgroundMerge::Ready>& merge) { merged(merge); }));
    connect(m_background, &BackgroundMerge::failed, this,
            guarded(parent, [this](const QString& file, const QString& why) {
                m_log->Log(QStringLiteral("%1 could not be read to merge it: %2").arg(file, why));
                m_bar->showFor(ChangedFileBar::Kind::Changed);
            }));

    m_copyMerge = new CopyMerge(document, this);
    connect(m_copyMerge, &CopyMerge::ready, this,
            guarded(parent, [this](const std::shared_ptr<const CopyMerge::Ready>& merge) { copyMerged(merge); }));
    connect(m_copyMerge, &CopyMerge::failed, this,
            guarded(parent, [this](const QString& path, const FileStamp& before, const QString& why) {
                m_log->Log(QStringLiteral("The conflict copy %1 could not be read: %2").arg(path, why));
                m_copies.push_back(Copy{path, before, false, nullptr});
                lookForCopies();
            }));
    connect(m_copyMerge, &CopyMerge::setAside, this,
            guarded(parent, [this](const QString& file, const std::shared_ptr<const std::vector<DocumentLine>>& from) {
                if (file == m_document.file())
                    m_background->start(file, from);
            }));

    m_watch = new DocumentWatcher(this);
    connect(m_watch, &DocumentWatcher::stateChanged, this, guarded(m_watch, [this](DiskState state) { show(state); }));
    connect(m_watch, &DocumentWatcher::looked, this, guarded(m_watch, [this] { lookForCopies(); }));
    // A reload under an open question would change the list the question is about.
    // Nor is our own save, under way, another program's change: the look
    // waits until the saved file is the known one.
    m_watch->MayTell = [this] {
        return !m_document.isSaving() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
    };

    // The watch follows the document's file. What fails here is reported as
    // the window's, whose document it is.
    connect(&document, &ChecklistDocument::loaded, this,
            guarded(parent, [this, parent](const QString& path, const FileStamp& before) {
                forgetMerge();
                m_copyMerge->cancel();
                m_copies.clear(); // what they brought is no longer in the list
                m_watch->loaded(path, before);
                // Once the window shows what was read.
                QTimer::singleShot(0, this, guarded(parent, [this] { lookForCopies(); }));
            }));
    connect(&document, &ChecklistDocument::saved, this, guarded(parent, [this](const QString& path) {
        trashCopies(path);
        forgetMerge();
        m_watch->saved(path, m_document.writtenFile());
    }));
    connect(&document, &ChecklistDocument::cleared, this, guarded(parent, [this] {
        forgetMerge();
        m_copyMerge->cancel();
        m_copies.clear();
        m_watch->forget();
    }));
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
            m_statusBar->showNote(OutsideChange::tr("Reloaded: changed by another program"), kNoteMs);
        } else {
            m_document.setNoneSaved();
            m_log->Log(QStringLiteral("%1 was changed by another program; the list here has unsaved changes")
                           .arg(m_document.file()));
            // A name being typed is left alone: the merge waits for the user.
            m_pending.reset();
            if (m_list->IsEditing())
                m_bar->showFor(ChangedFileBar::Kind::Changed);
            else
                startMerge();
        }
        break;
    case DiskState::Gone:
        forgetMerge(); // nothing left to merge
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

void OutsideChange::startMerge()
{
    // A sync tool that kept the other side's file over ours set ours aside
    // as a conflict copy beside it: the file then came from the version ours
    // came from, and merged from ours it would seem to undo what we saved.
    // The copy itself is merged as it is looked at.
    m_copyMerge->findSetAside(m_document.file());
}

void OutsideChange::merged(const std::shared_ptr<const BackgroundMerge::Ready>& merge)
{
    // A name typed meanwhile is left alone, as when the change came during it.
    if (m_list->IsEditing()) {
        m_bar->showFor(ChangedFileBar::Kind::Changed);
        return;
    }
    const std::vector<RenameConflict>& conflicts = merge->result.account.conflicts;
    if (merge->plan) {
        apply(*merge);
        return;
    }
    m_pending = merge;
    m_log->Log(QStringLiteral("%1: %2 item(s) renamed differently here and by another program")
                   .arg(merge->path)
                   .arg(conflicts.size()));
    m_bar->showConflict(conflictQuestion(conflicts.front(), conflicts.size()));
}

void OutsideChange::apply(const BackgroundMerge::Ready& merge)
{
    const MergeAccount& account = merge.result.account;
    const QString file = m_document.file();
    for (const KeptEdit& kept : account.keptEdits) {
        m_log->Log(QStringLiteral("%1: \"%2\" was kept, changed %3 and removed %4")
                       .arg(file, kept.item.caption,
                            kept.editedByOurs ? QStringLiteral("here") : QStringLiteral("there"),
                            kept.editedByOurs ? QStringLiteral("there") : QStringLiteral("here")));
    }
    if (!account.changesOurs() && account.conflicts.empty()) {
        // The other program's changes are ours already: nothing to bring in.
        m_log->Log(QStringLiteral("%1 was changed by another program as it is here").arg(file));
        m_watch->loaded(file, merge.before);
        return;
    }
    m_merged = m_background->apply(merge);
    m_shown = m_merged;
    // The file as read is in the list now: Save may write over it.
    m_watch->loaded(file, merge.before);
    m_document.putInOrder();
    m_window.showState();
    m_log->Log(QStringLiteral("%1: %2").arg(file, ChangedFileBar::mergedText(account)));
    m_bar->showMerged(account);
    showMergeState();
}

void OutsideChange::showMergeState()
{
    if (m_bar->kind() != ChangedFileBar::Kind::Merged && m_bar->kind() != ChangedFileBar::Kind::MergedCopy)
        return;
    const bool applied = m_shown && m_shown->applied;
    m_bar->btnUndoMerge->setEnabled(applied && m_document.history().undoText() == mergeStep());
    m_bar->btnShow->setEnabled(applied && !m_shown->changed.empty());
}

void OutsideChange::selectFirstMerged()
{
    if (!m_shown || !m_shown->applied)
        return;
    const QSet<const ListItem*> merged(m_shown->changed.begin(), m_shown->changed.end());
    const ListItems* items = m_document.items();
    for (int i = 0; i < items->Count(); ++i) {
        ListItem* item = items->Item(i);
        if (merged.contains(item)) {
            m_list->setSelected(item);
            m_list->setItemFocused(item);
            m_window.showState();
            m_list->MakeVisible(item);
            return;
        }
    }
}

void OutsideChange::undoMerge()
{
    if (!m_shown || !m_shown->applied || m_document.history().undoText() != mergeStep())
        return;
    m_document.undo();
    m_document.putInOrder();
    m_window.showState();
    m_log->Log(QStringLiteral("%1: the merge was undone").arg(m_document.file()));
}

void OutsideChange::forgetMerge()
{
    m_copyMerge->cancelSetAside();
    m_background->cancel();
    m_pending.reset();
    m_merged.reset();
    m_shown.reset();
    // The watch tells nothing new when the file was known already: what the
    // bar said of the merge is over all the same.
    if (m_bar->kind() == ChangedFileBar::Kind::Merged || m_bar->kind() == ChangedFileBar::Kind::Conflict
        || m_bar->kind() == ChangedFileBar::Kind::MergedCopy)
        m_bar->hide();
}

void OutsideChange::lookForCopies()
{
    // Not under the user's hands, nor over a question still open.
    if (m_document.isUntitled() || m_list->IsEditing() || m_pending || m_background->isRunning()
        || m_copyMerge->isLooking() || m_copyMerge->isRunning() || QApplication::activeModalWidget())
        return;
    for (const QString& path : conflictCopiesBeside(m_document.file())) {
        const FileStamp stamp = FileStamp::of(path);
        if (std::any_of(m_copies.begin(), m_copies.end(),
                        [&](const Copy& c) { return c.path == path && c.stamp == stamp; }))
            continue;
        std::erase_if(m_copies, [&](const Copy& c) { return c.path == path; });
        // The next is looked at once this one is merged.
        m_copyMerge->start(path);
        return;
    }
}

void OutsideChange::copyMerged(const std::shared_ptr<const CopyMerge::Ready>& merge)
{
    // A name typed or a question asked meanwhile: looked at again later, as
    // when the copy came during it.
    if (m_list->IsEditing() || m_pending || QApplication::activeModalWidget())
        return;
    const QString& path = merge->path;
    Copy copy{path, merge->before, true, nullptr};
    if (FileStamp::of(path) != merge->before) {
        m_copies.push_back(copy); // a copy still being written is looked at again when it changes
        lookForCopies();
        return;
    }
    const QString file = m_document.file();
    const QString name = QFileInfo(path).fileName();
    const MergeAccount& account = merge->account;
    if (!account.changesOurs()) {
        m_log->Log(QStringLiteral("The conflict copy %1 holds nothing the list does not").arg(path));
        m_copies.push_back(copy);
        // The file holds all of it already, unless it was set aside as
        // this copy while we looked: the watch tells of that next.
        if (!m_document.isModified() && m_watch->check() == DiskState::Unchanged)
            trashCopies(file);
        lookForCopies();
        return;
    }
    copy.state = m_copyMerge->apply(*merge);
    m_copies.push_back(copy);
    m_shown = copy.state;
    m_document.putInOrder();
    m_window.showState();
    m_log->Log(QStringLiteral("%1: %2").arg(file, ChangedFileBar::mergedCopyText(account, name)));
    m_bar->showMergedCopy(account, name);
    showMergeState();
    lookForCopies();
}

void OutsideChange::trashCopies(const QString& saved)
{
    const QFileInfo document(saved);
    QStringList moved;

    for (Copy& c : m_copies) {
        const QFileInfo info(c.path);
        // What the copy brought is in the file saved, and the copy is still what was merged.
        if (!c.read || (c.state && !c.state->applied) || info.absolutePath() != document.absolutePath()
            || !conflictCopyOf(document.fileName(), info.fileName()) || FileStamp::of(c.path) != c.stamp)
            continue;
        // Qt's move to the trash needs the user's trash folder to exist: without
        // the data folder it would lay the trash out in the working folder.
        if (const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); !data.isEmpty())
            QDir().mkpath(data + QStringLiteral("/Trash"));
        if (QFile::moveToTrash(c.path)) {
            m_log->Log(QStringLiteral("The conflict copy %1 was merged and saved, and moved to the trash").arg(c.path));
            moved << info.fileName();
            c.read = false;
        } else {
            m_log->Log(QStringLiteral("The conflict copy %1 could not be moved to the trash").arg(c.path));
        }
    }
    if (!moved.isEmpty())
        m_statusBar->showNote(tr("Moved the conflict copy %1 to the trash.").arg(moved.join(QStringLiteral(", "))),
                              kNoteMs);
}

bool OutsideChange::mayOverwrite()
{
    const QString& file = m_document.file();
    // A merge undone: the file holds what the list no longer does.
    const bool theirsDropped = m_merged && !m_merged->applied;
    if (m_watch->path() != file || (m_watch->check() != DiskState::Changed && !theirsDropped))
        return true;
    return m_log->LogMessageDlg(overwriteTheirsQuestion(file), dkConfirmation, dbYes | dbNo) == mrYes;
}
