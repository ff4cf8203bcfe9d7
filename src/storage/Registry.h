#pragma once
/*
 * The current user's registry: a tree of keys holding typed values, kept in
 * one text file in the registry editor's export syntax so a person can read
 * and edit it:
 *
 *   Windows Registry Editor Version 5.00
 *
 *   [HKEY_CURRENT_USER\Software\Quarvel Works\Tickora_Manager\Form1]
 *   "ssImportDir"="C:\\Lists"
 *   "__FONT"=hex:ec,ff,ff,ff,\
 *     00,00
 *   "Count"=dword:0000001a
 *   @="default value"
 *
 * Comments start with ";"; LF or CR LF line ends. The file lives at
 * $XDG_CONFIG_HOME/Quarvel Works/registry.reg (default ~/.config). Key and
 * value names compare without regard to letter case and keep the case they
 * were first written with.
 *
 * Every change is a read-modify-write of the whole file under a lock file
 * beside it, so two running instances never lose each other's writes; the
 * file is replaced atomically. A file that cannot be parsed is moved aside
 * and the registry starts empty; the diagnostic sink says so.
 */
#include "core/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Value types, numbered as the registry numbers them.
enum RegDataType : quint32 {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

// One value: its name ("" for the default value), type and raw bytes.
// Strings are held as the registry holds them: UTF-16LE with a terminating NUL.
struct RegValue {
    QString name;
    quint32 type = REG_NONE;
    QByteArray data;
};

struct RegKey {
    QString name;
    std::vector<std::unique_ptr<RegKey>> subkeys;
    std::vector<RegValue> values;

    RegKey* subkey(const QString& keyName) const;      // case-insensitive
    RegKey& ensureSubkey(const QString& keyName);
    bool removeSubkey(const QString& keyName);
    const RegValue* value(const QString& valueName) const; // case-insensitive
    void setValue(const QString& valueName, quint32 type, QByteArray data);
    bool removeValue(const QString& valueName);
    std::unique_ptr<RegKey> clone() const;
};

// Result of reading registry text.
struct RegParseResult {
    std::unique_ptr<RegKey> root; // null when the text is damaged
    QString error;                // "line N: what is wrong"
};

// The text format on its own, so it can be tested and fuzzed without files.
// The root key is nameless; its subkeys are the root keys (HKEY_CURRENT_USER, ...).
RegParseResult parseRegistryText(const QByteArray& bytes);
QByteArray registryText(const RegKey& root);

// Registry string data <-> text.
QByteArray regStringData(const QString& text);  // UTF-16LE + NUL
QString regStringText(const QByteArray& data);  // up to the first NUL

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

    QString m_path;
    std::unique_ptr<RegKey> m_root;
    QByteArray m_bytes;        // the content m_root stands for
    Stamp m_stamp;             // of the file m_root was read from
    bool m_blocked = false;    // the file on disk is unreadable or damaged and still in place
    bool m_inTransaction = false;
    QByteArray m_reported;     // damaged content already reported, so it is said once
    int m_lockTimeout = 5000;
};

// Access to the current user's keys (HKEY_CURRENT_USER), in the manner of
// the registry classes the program was designed on. Key paths use "\" as
// separator; a path with a leading "\" starts at the root, any other path
// starts at the open key (or at the root when none is open).
// Errors are ERegistryException.
class Registry {
public:
    explicit Registry(std::shared_ptr<Hive> hive = Hive::current());
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Where diagnostics go (a damaged hive moved aside, an unreadable hive).
    // Unset: qWarning. The main window connects its log.
    static void setDiagnosticSink(std::function<void(const QString&)> sink);
    static void diagnostic(const QString& message);

    // --- Keys ---
    // Opens the key; with canCreate, creates it when absent. False when it
    // is absent (and not created) or cannot be created.
    bool OpenKey(const QString& path, bool canCreate);
    void CloseKey();
    // Path of the open key, without a leading "\"; empty when none is open.
    QString CurrentPath() const;
    bool KeyExists(const QString& path);
    // Erases the key with everything below it. False when absent or when
    // the change could not be stored.
    bool DeleteKey(const QString& path);
    QStringList GetKeyNames();

    // --- Values of the open key ---
    QStringList GetValueNames();
    bool ValueExists(const QString& name);
    bool DeleteValue(const QString& name);
    // Text of a REG_SZ / REG_EXPAND_SZ value; "" when missing.
    // Other types: "Invalid data type for '<name>'".
    QString ReadStringValue(const QString& name);
    void WriteStringValue(const QString& name, const QString& value);
    // A REG_BINARY value of at most maxSize bytes; nullopt when missing.
    // Another type, or a longer value: "Invalid data type for '<name>'".
    std::optional<QByteArray> ReadBinaryData(const QString& name, int maxSize);
    void WriteBinaryData(const QString& name, const QByteArray& data);

    // --- Sections: subkeys of the key opened with Open ---
    // Opens `path` from the root with full access, creating it when absent.
    // Gives the path as passed, without a leading "\", or "" when the key can
    // be neither opened nor created. Sections are addressed below `path`
    // even then (their writes then fail with "Failed to create key").
    QString Open(const QString& path);
    // Missing section or value: def. Size 0: "". REG_SZ / REG_EXPAND_SZ: the
    // text up to its first NUL. Other types: "Invalid data type for '<name>'".
    QString ReadString(const QString& section, const QString& name, const QString& def);
    // As ReadString, then "0x"/"0X" (texts longer than 2) becomes "$"; the text
    // converts as decimal or as "$" hexadecimal; anything else gives def.
    int ReadInteger(const QString& section, const QString& name, int def);
    // Creates the section when absent ("Failed to create key <section>") and
    // sets a REG_SZ ("Failed to set data for '<name>'").
    void WriteString(const QString& section, const QString& name, const QString& value);
    void WriteInteger(const QString& section, const QString& name, int value);
    // Closes the key (the object can be opened again).
    void Release() { CloseKey(); }

    // Runs `body`, whose writes through Registry objects on `hive` are stored
    // together, with one replace of the hive file (Hive::transact). When the
    // hive cannot be locked or read, `body` runs value by value instead, so
    // its writes fail with their own errors. A failure to store the whole
    // raises ERegistryException with the reason; nothing is stored then.
    static void Batch(const std::function<void()>& body, const std::shared_ptr<Hive>& hive = Hive::current());

    // Text to integer as ReadInteger converts it (exposed for its table of cases).
    static std::optional<int> textToInteger(const QString& text);

private:
    QStringList resolve(const QString& path) const;
    QStringList sectionPath(const QString& section) const;
    const RegValue* findValue(const QStringList& keyPath, const QString& name);
    void setValue(const QStringList& keyPath, const QString& name, quint32 type, const QByteArray& data,
                  const QString& sectionForError);

    std::shared_ptr<Hive> m_hive;
    QStringList m_keyPath; // below HKEY_CURRENT_USER
    bool m_open = false;
};
