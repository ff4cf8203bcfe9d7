#include "window/DocumentWatcher.h"

#include "widgets/Application.h"

#include <QFileInfo>

DocumentWatcher::DocumentWatcher(QObject* parent) : QObject(parent)
{
    // Writers come in bursts (a temporary file, the rename, a sync program's
    // attribute touch-ups): one look once they are done.
    m_settle.setSingleShot(true);
    m_settle.setInterval(100);
    connect(&m_settle, &QTimer::timeout, this, guarded(this, [this] { settled(); }));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
}

void DocumentWatcher::follow()
{
    if (const QStringList paths = watchedPaths(); !paths.isEmpty())
        m_watcher.removePaths(paths);
    if (!m_doc.watching())
        return;
    // The file is watched afresh each time: after a replace by rename the
    // old watch follows the old file, which is no longer ours.
    if (QFileInfo::exists(m_doc.path()))
        m_watcher.addPath(m_doc.path());
    m_watcher.addPath(QFileInfo(m_doc.path()).absolutePath());
}

void DocumentWatcher::loaded(const QString& path, const FileStamp& before)
{
    m_doc.loaded(path, before);
    follow();
    tell(DiskState::Unchanged);
    // Written while we read it: say so once the events are in.
    m_settle.start();
}

void DocumentWatcher::saved(const QString& path, const std::optional<WrittenFile>& written)
{
    m_doc.saved(path, written);
    follow();
    tell(DiskState::Unchanged);
}

void DocumentWatcher::forget()
{
    m_doc.forget();
    follow();
    m_settle.stop();
    tell(DiskState::Unchanged);
}

void DocumentWatcher::accept()
{
    m_doc.accept();
    follow();
    tell(DiskState::Unchanged);
}

DiskState DocumentWatcher::check() { return m_doc.check(); }

void DocumentWatcher::settled()
{
    if (!m_doc.watching())
        return;
    if (MayTell && !MayTell()) {
        m_settle.start();
        return;
    }
    follow();
    tell(m_doc.check());
    emit looked();
}

void DocumentWatcher::tell(DiskState state)
{
    if (state == m_told)
        return;
    m_told = state;
    emit stateChanged(state);
}
