#pragma once
/*
 * The current user's registry: a tree of keys holding typed values
 * (RegistryKey), kept in one text file in the registry editor's export
 * syntax (RegistryText) so a person can read and edit it, at
 * $XDG_CONFIG_HOME/Quarvel Works/registry.reg (default ~/.config), read and
 * written under a lock (Hive). Key and value names compare without regard
 * to letter case and keep the case they were first written with.
 */
#include "core/Exceptions.h"
#include "storage/Hive.h"
#include "storage/RegistryKey.h"
#include "storage/RegistryText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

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

    // Where diagnostics go (Hive::setDiagnosticSink).
    static void setDiagnosticSink(std::function<void(const QString&)> sink)
    {
        Hive::setDiagnosticSink(std::move(sink));
    }
    static void diagnostic(const QString& message) { Hive::diagnostic(message); }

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
