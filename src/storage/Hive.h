#pragma once
// The settings file as a tree in memory. Every change is a read-modify-write
// of the whole file under a lock file beside it, so two running instances
// never lose each other's writes; the file is replaced atomically. A file
// that cannot be parsed is moved aside and the tree starts empty; the
// diagnostic sink says so.
#include "storage/RegistryKey.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// One hive file. Reads use the tree in memory and re-read the file only when
// its size, time or identity changed; every change re-reads the file under
// the lock before applying itself, so the tree is never a stale base.
class Hive {
public:
    explicit Hive(QString filePath);
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    // $XDG_CONFIG_HOME (default ~/.config) + "/" + the maker + "/registry.reg".
    static QString defaultFilePath();
    // The hive in force: the one at setCurrentFile()'s path, else at
    // defaultFilePath() as the environment says now (tests move it by setting
    // XDG_CONFIG_HOME).
    static std::shared_ptr<Hive> current();
    // Points current() at an explicit file; an empty path goes back to the default.
    static void setCurrentFile(const QString& filePath);

    const QString& filePath() const { return m_path; }

    // Where diagnostics go (a damaged hive moved aside, an unreadable hive).
    // Unset: qWarning. The main window connects its log.
    static void setDiagnosticSink(std::function<void(const QString&)> sink);
    static void diagnostic(const QString& message);

    // How long a change waits for another instance's lock (milliseconds).
    void setLockTimeout(int ms) { m_lockTimeout = ms; }

    // The key at `path` (components from the nameless root, e.g.
    // {"HKEY_CURRENT_USER", "Software"}), as the file holds it now; null when absent.
    // The pointer is valid until the next call on this hive.
    const RegKey* findKey(const QStringList& path);

    // Applies `change` to the current tree and stores the result. `change`
    // returns false to refuse (nothing is stored). Returns false, with a reason
    // in *error, when the change could not be stored; the tree is then as on disk.
    bool modify(const std::function<bool(RegKey& root)>& change, QString* error = nullptr);

    // Runs `body` as one read-modify-write: under the lock, on the tree as the
    // file holds it now, every change made through this hive meanwhile (by any
    // Registry on it) is applied in memory and all are stored with one replace
    // of the file when `body` returns. When `body` raises, nothing is stored
    // and the error goes on. Returns false, with a reason in *error, when the
    // changes could not be stored (the tree is then as on disk), and when the
    // hive could not be locked or read: `body` has then not run.
    bool transact(const std::function<void()>& body, QString* error = nullptr);

private:
    struct Stamp {
        bool valid = false;
        bool exists = false;
        qint64 size = 0;
        qint64 mtimeNs = 0;
        qint64 ctimeNs = 0;
        quint64 inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);
    void refresh();
    bool reload(bool locked, QString* error);
    bool adoptDamaged(const QByteArray& bytes, const QString& parseError, bool locked);
    bool writeFile(const QByteArray& bytes, QString* error);
    // Under the lock, on the tree as the file holds it now: runs `change`
    // (false refuses it) and stores the result with one replace of the file.
    // A refusal, a failed write or an exception leaves the tree as on disk.
    bool store(const std::function<bool()>& change, QString* error);

    QString m_path;
    std::unique_ptr<RegKey> m_root;
    QByteArray m_bytes;     // the content m_root stands for
    Stamp m_stamp;          // of the file m_root was read from
    bool m_blocked = false; // the file on disk is unreadable or damaged and still in place
    bool m_inTransaction = false;
    QByteArray m_reported; // damaged content already reported, so it is said once
    int m_lockTimeout = 5000;
};
