#include "document/RecoveryStore.h"

#include "checklist/ListItems.h"
#include "core/Exceptions.h"
#include "core/UserFolders.h"
#include "document/RecoveryFormat.h"
#include "storage/FileReplacer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <limits>

namespace {

const QString kData = QStringLiteral(".tkr");
const QString kAside = QStringLiteral(".declined.tkr");
const QString kPath = QStringLiteral(".path");
const QString kLock = QStringLiteral(".lock");

// The folder is the program's own: a symbolic link in it was put there by
// someone else, and whatever it points at is never written, read as ours
// or removed through it.
bool isLink(const QString& path) { return QFileInfo(path).isSymLink(); }

// The document's path a `.path` file of the folder holds, or nothing when it
// is a link or holds no key (readRecoveryKey).
std::optional<QString> readOwn(const QString& path)
{
    if (isLink(path))
        return std::nullopt;
    return readRecoveryKey(path);
}

// Writes the document's path beside its recovery file, unless it is there.
void writeKey(const QString& path, const QString& key)
{
    if (readOwn(path) == key)
        return;
    QString why;
    if (!replaceFile(path, key.toUtf8(), &why, FileReplacer::Links::Refuse))
        throw why.isEmpty() ? cannotCreateFile(path) : cannotCreateFile(path, reasonInSentence(why));
}

QString describe(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Reason().isEmpty() ? own->Message() : own->Message() + QStringLiteral(" (") + own->Reason() + u')';
    return QString::fromLocal8Bit(e.what());
}

} // namespace

ItemsSnapshot::ItemsSnapshot(const ListItems& items) : m_items(items)
{
    m_copy.captions.reserve(std::size_t(items.Count()));
    m_copy.checked.reserve(std::size_t(items.Count()));
}

bool ItemsSnapshot::copy(qint64 budgetNs)
{
    QElapsedTimer clock;
    clock.start();
    const int count = m_items.Count();
    // The captions stay where the list keeps them: the copy holds the
    // store's memory as it is now, which every caption copied in this slice
    // lies in, whatever the list does with it later.
    m_copy.held.push_back(m_items.HoldTexts());
    qint64 stretchNs = 0; // the longest stretch so far: the next may take as long
    while (m_next < count) {
        // The clock is read once per stretch of items: reading it costs more than copying one.
        const qint64 before = clock.nsecsElapsed();
        const int end = std::min(count, m_next + 4096);
        for (int i = m_next; i < end; ++i) {
            prefetchItemsAhead(std::size_t(i), std::size_t(count),
                               [this](std::size_t j) { return m_items.Item(int(j)); });
            const ListItem* item = m_items.Item(i);
            m_copy.captions.push_back(item->StoredText());
            m_copy.checked.push_back(item->Checked());
        }
        m_next = end;
        const qint64 now = clock.nsecsElapsed();
        stretchNs = std::max(stretchNs, now - before);
        // Stopped before the budget would be passed, not after.
        if (now + stretchNs >= budgetNs)
            break;
    }
    return m_next >= count;
}

DocumentTexts snapshotItems(const ListItems& items)
{
    ItemsSnapshot snapshot(items);
    snapshot.copy(std::numeric_limits<qint64>::max());
    return snapshot.take();
}

RecoveryStore::RecoveryStore(const QString& folder)
    : m_folder(folder), m_instance(QStringLiteral("%1-%2")
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')))
{
}

RecoveryStore::~RecoveryStore() { wait(); }

QString RecoveryStore::filePath(const QString& baseName, const QString& suffix) const
{
    return m_folder + u'/' + baseName + suffix;
}

std::vector<RecoveryFile> RecoveryStore::find(const QString& key) const
{
    std::vector<RecoveryFile> found;
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList({recoveryNamePrefix(key) + QLatin1Char('*') + kPath}, QDir::Files)) {
        RecoveryFile f;
        f.baseName = name.chopped(kPath.size());
        f.instance = recoveryInstance(f.baseName);
        if (f.instance.isEmpty() || f.instance == m_instance)
            continue;
        if (readOwn(dir.filePath(name)) != key)
            continue; // another document with the same hash, or not a file of ours
        const QFileInfo live(filePath(f.baseName, kData));
        const QFileInfo aside(filePath(f.baseName, kAside));
        if (live.isSymLink() || aside.isSymLink())
            continue;
        if (!live.exists() && !aside.exists())
            continue; // the instance ended before its first write got that far
        f.aside = !live.exists();
        f.written = (f.aside ? aside : live).lastModified();
        // The lock of a crashed instance is stale and taken over here.
        QLockFile lock(filePath(f.instance, kLock));
        lock.setStaleLockTime(0);
        if (lock.tryLock(0)) {
            lock.unlock();
            f.running = false;
        } else {
            f.running = lock.error() == QLockFile::LockFailedError;
        }
        found.push_back(std::move(f));
    }
    return found;
}

QString RecoveryStore::dataPath(const RecoveryFile& file) const
{
    return filePath(file.baseName, file.aside ? kAside : kData);
}

void RecoveryStore::setAside(const RecoveryFile& file)
{
    if (file.aside || isLink(filePath(file.baseName, kData)) || isLink(filePath(file.baseName, kAside)))
        return;
    QFile::remove(filePath(file.baseName, kAside));
    QFile::rename(filePath(file.baseName, kData), filePath(file.baseName, kAside));
}

bool RecoveryStore::adopt(const RecoveryFile& file, const QString& key)
{
    wait();
    if (!prepare())
        return false;
    switchTo(key);
    const QString own = recoveryBaseName(key, m_instance);
    try {
        writeKey(filePath(own, kPath), key);
    } catch (const std::exception&) {
        return false;
    }
    if (isLink(dataPath(file)) || isLink(filePath(own, kData)))
        return false;
    QFile::remove(filePath(own, kData));
    if (!QFile::rename(dataPath(file), filePath(own, kData)))
        return false;
    if (!isLink(filePath(file.baseName, kPath)))
        QFile::remove(filePath(file.baseName, kPath));
    m_key = key;
    m_written = true;
    return true;
}

bool RecoveryStore::prepare()
{
    if (m_lock)
        return true;
    if (!makePrivateFolder(m_folder))
        return false;
    auto lock = std::make_unique<QLockFile>(filePath(m_instance, kLock));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
}

void RecoveryStore::switchTo(const QString& key)
{
    if (m_key && *m_key != key && m_written)
        remove(recoveryBaseName(*m_key, m_instance));
    if (!m_key || *m_key != key)
        m_written = false;
    m_key = key;
}

void RecoveryStore::remove(const QString& baseName)
{
    // The data first: a path without data is passed over by the scan.
    for (const QString& path : {filePath(baseName, kData), filePath(baseName, kPath)})
        if (!isLink(path))
            QFile::remove(path);
}

bool RecoveryStore::writeLater(const QString& key, DocumentTexts snapshot)
{
    collect();
    if (writing())
        return false;
    if (!prepare()) {
        m_error = QCoreApplication::translate("Exception", "Cannot create file %1").arg(filePath(m_instance, kLock));
        return false;
    }
    switchTo(key);
    const QString own = recoveryBaseName(key, m_instance);
    m_written = true;
    m_write = std::async(std::launch::async,
                         [keyPath = filePath(own, kPath), data = filePath(own, kData), key,
                          texts = std::move(snapshot)]() -> QString {
                             try {
                                 writeKey(keyPath, key);
                                 writeRecoveryFile(data, texts);
                             } catch (const std::exception& e) {
                                 return describe(e);
                             }
                             return {};
                         });
    return true;
}

void RecoveryStore::writeNow(const QString& key, const DocumentTexts& snapshot)
{
    wait();
    if (!prepare())
        throw cannotCreateFile(filePath(m_instance, kLock));
    switchTo(key);
    const QString own = recoveryBaseName(key, m_instance);
    m_written = true;
    writeKey(filePath(own, kPath), key);
    writeRecoveryFile(filePath(own, kData), snapshot);
}

bool RecoveryStore::writing() const
{
    return m_write.valid() && m_write.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void RecoveryStore::wait()
{
    if (m_write.valid())
        m_write.wait();
    collect();
}

void RecoveryStore::collect()
{
    if (m_write.valid() && m_write.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        const QString error = m_write.get();
        if (!error.isEmpty())
            m_error = error;
    }
}

QString RecoveryStore::takeError()
{
    collect();
    return std::exchange(m_error, QString());
}

void RecoveryStore::discard()
{
    wait();
    if (m_key && m_written)
        remove(recoveryBaseName(*m_key, m_instance));
    m_written = false;
}

void RecoveryStore::saved(const QString& key)
{
    discard();
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList({recoveryNamePrefix(key) + QLatin1Char('*') + kAside}, QDir::Files)) {
        const QString base = name.chopped(kAside.size());
        if (readOwn(filePath(base, kPath)) == key && !isLink(filePath(base, kAside))) {
            QFile::remove(filePath(base, kAside));
            QFile::remove(filePath(base, kPath));
        }
    }
}

QString RecoveryStore::currentFile() const
{
    if (!m_key || !m_written)
        return {};
    return filePath(recoveryBaseName(*m_key, m_instance), kData);
}
