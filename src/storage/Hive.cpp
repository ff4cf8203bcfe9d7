#include "storage/Hive.h"

#include "core/UserFolders.h"
#include "storage/FileReplacer.h"
#include "storage/ReadableFile.h"
#include "storage/RegistryText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QtDebug>
#include <optional>

#include <sys/stat.h>

namespace {
// The hive is locked for one read and one write. A process killed while it
// created the lock file can leave it empty, without the process id that
// lets Qt see at once that the holder is gone; such a file is judged by its
// age alone, 30 s by default, and until then no instance could store its
// settings.
constexpr int kStaleLockMs = 3000;

void makeLock(std::optional<QLockFile>& lock, const QString& path)
{
    lock.emplace(path + QStringLiteral(".lock"));
    // Qt may treat a lock older than this as abandoned, so the work done under the lock has to be
    // short.
    lock->setStaleLockTime(kStaleLockMs);
}

// A static inside a function is built at its first use, so the sink can be set or called even
// while other globals are still being initialised.
std::function<void(const QString&)>& diagnosticSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

std::shared_ptr<Hive>& currentHive()
{
    static std::shared_ptr<Hive> hive;
    return hive;
}
QString& currentHiveOverride()
{
    static QString path;
    return path;
}

// Reads the hive file, never more than a byte beyond the largest text the
// parser takes (so a huge file is judged damaged without being read whole),
// and never waiting on a pipe put in its place.
bool readHiveFile(const QString& path, QByteArray& bytes, QString* error)
{
    ReadableFile file;
    if (const QString why = file.open(path); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    bytes = file.device().read(kMaxRegistryTextBytes + 1);
    if (file.device().error() != QFileDevice::NoError) {
        if (error)
            *error = file.device().errorString();
        return false;
    }
    return true;
}
} // namespace

Hive::Hive(QString filePath) : m_path(std::move(filePath)), m_root(std::make_unique<RegKey>()) {}

Hive::~Hive() = default;

QString Hive::defaultFilePath()
{
    return userFolder(UserFolder::Config) + u'/' + makerName() + QStringLiteral("/registry.reg");
}

std::shared_ptr<Hive> Hive::current()
{
    const QString path = currentHiveOverride().isEmpty() ? defaultFilePath() : currentHiveOverride();
    // A changed path takes effect here, at the next call, not in setCurrentFile. Whoever still
    // holds the previous hive keeps it alive through the shared pointer.
    std::shared_ptr<Hive>& hive = currentHive();
    if (!hive || hive->filePath() != path)
        hive = std::make_shared<Hive>(path);
    return hive;
}

void Hive::setCurrentFile(const QString& filePath) { currentHiveOverride() = filePath; }

void Hive::setDiagnosticSink(std::function<void(const QString&)> sink) { diagnosticSink() = std::move(sink); }

void Hive::diagnostic(const QString& message)
{
    if (diagnosticSink())
        diagnosticSink()(message);
    else
        qWarning().noquote() << message;
}

Hive::Stamp Hive::stampOf(const QString& path)
{
    // A missing file gives a valid stamp with exists false, so refresh can recognise an unchanged
    // absence and skip the reload. The inode and the change time reveal a replacement that has the
    // same size and modification time.
    Stamp stamp;
    stamp.valid = true;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.inode = st.st_ino;
    return stamp;
}

void Hive::refresh()
{
    if (m_inTransaction)
        return; // the tree holds the changes still to be stored
    if (m_stamp.valid && stampOf(m_path) == m_stamp)
        return;
    reload(false, nullptr);
}

bool Hive::reload(bool locked, QString* error)
{
    const Stamp stamp = stampOf(m_path);
    m_stamp = stamp;
    if (!stamp.exists) {
        m_root = std::make_unique<RegKey>();
        m_bytes.clear();
        m_blocked = false;
        return true;
    }
    QByteArray bytes;
    QString readError;
    if (!readHiveFile(m_path, bytes, &readError)) {
        const QString why =
            QCoreApplication::translate("Hive", "The registry file %1 cannot be read (%2); default settings apply.")
                .arg(QDir::toNativeSeparators(m_path), readError);
        m_root = std::make_unique<RegKey>();
        m_bytes.clear();
        m_blocked = true;
        if (m_reported != why.toUtf8()) {
            m_reported = why.toUtf8();
            diagnostic(why);
        }
        if (error)
            *error = why;
        return false;
    }
    if (!m_blocked && bytes == m_bytes)
        return true; // same content: the tree stands
    RegParseResult parsed = parseRegistryText(bytes);
    if (parsed.root) {
        m_root = std::move(parsed.root);
        m_bytes = bytes;
        m_blocked = false;
        return true;
    }
    if (adoptDamaged(bytes, parsed.error, locked))
        return true;
    if (error)
        *error = QCoreApplication::translate("Hive", "the registry file is damaged and could not be moved aside");
    return false;
}

bool Hive::adoptDamaged(const QByteArray& bytes, const QString& parseError, bool locked)
{
    m_root = std::make_unique<RegKey>();
    m_bytes.clear();
    m_blocked = true;

    // Move the file aside under the lock, so another instance's fresh file is never the one moved.
    std::optional<QLockFile> lock;
    if (!locked) {
        makeLock(lock, m_path);
        if (lock->tryLock(m_lockTimeout)) {
            QByteArray again;
            if (readHiveFile(m_path, again, nullptr) && again != bytes)
                return reload(true, nullptr);
        } else {
            lock.reset();
        }
    }
    bool moved = false;
    QString aside;
    if (locked || lock) {
        const QString stem = m_path + QStringLiteral(".damaged-")
                           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        aside = stem;
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = stem + QStringLiteral("-%1").arg(n);
        moved = QFile::rename(m_path, aside);
    }
    QString message;
    if (moved) {
        message = QCoreApplication::translate(
                      "Hive", "The registry file %1 is damaged (%2); it was kept as %3 and default settings apply.")
                      .arg(QDir::toNativeSeparators(m_path), parseError, QDir::toNativeSeparators(aside));
        m_blocked = false;
        m_stamp = stampOf(m_path);
    } else {
        message = QCoreApplication::translate("Hive",
                                              "The registry file %1 is damaged (%2) and could not be moved aside; "
                                              "default settings apply and settings are not saved.")
                      .arg(QDir::toNativeSeparators(m_path), parseError);
    }
    if (moved || m_reported != message.toUtf8()) {
        m_reported = message.toUtf8();
        diagnostic(message);
    }
    return moved;
}

// The result points into the current tree, which a reload or an undone change replaces, so it
// should be used before the hive is called again.
const RegKey* Hive::findKey(const QStringList& path)
{
    refresh();
    return findKeyAt(*m_root, path);
}

bool Hive::writeFile(const QByteArray& bytes, QString* error)
{
    QString why;
    if (replaceFile(m_path, bytes, &why))
        return true;
    if (error)
        *error = QCoreApplication::translate("Hive", "cannot write %1: %2").arg(QDir::toNativeSeparators(m_path), why);
    return false;
}

bool Hive::modify(const std::function<bool(RegKey& root)>& change, QString* error)
{
    if (!m_inTransaction)
        return store([&] { return change(*m_root); }, error);
    // Inside a transaction the change only goes into the tree; the
    // transaction stores it.
    std::unique_ptr<RegKey> before = m_root->clone();
    if (change(*m_root))
        return true;
    m_root = std::move(before);
    if (error)
        *error = QCoreApplication::translate("Hive", "the change was refused");
    return false;
}

bool Hive::transact(const std::function<void()>& body, QString* error)
{
    // A nested call joins the outer transaction: true means only that the body ran, and its
    // changes reach the file when the outermost call stores them.
    if (m_inTransaction) {
        body();
        return true;
    }
    return store(
        [&] {
            body();
            return true;
        },
        error);
}

bool Hive::store(const std::function<bool()>& change, QString* error)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QCoreApplication::translate("Hive", "cannot create the folder %1")
                         .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    std::optional<QLockFile> lock;
    makeLock(lock, m_path);
    if (!lock->tryLock(m_lockTimeout)) {
        if (error)
            *error = QCoreApplication::translate("Hive", "cannot lock %1").arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    // Another instance may have written since this one last looked.
    if (!reload(true, error))
        return false;
    std::unique_ptr<RegKey> before = m_root->clone();
    bool accepted = false;
    m_inTransaction = true;
    try {
        accepted = change();
    } catch (...) {
        m_inTransaction = false;
        m_root = std::move(before);
        throw;
    }
    m_inTransaction = false;
    if (!accepted) {
        m_root = std::move(before);
        if (error)
            *error = QCoreApplication::translate("Hive", "the change was refused");
        return false;
    }
    const QByteArray bytes = registryText(*m_root);
    if (bytes == m_bytes && m_stamp.exists)
        return true;
    if (!writeFile(bytes, error)) {
        m_root = std::move(before);
        return false;
    }
    m_bytes = bytes;
    m_stamp = stampOf(m_path);
    return true;
}
