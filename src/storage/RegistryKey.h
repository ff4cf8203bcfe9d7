#pragma once
// The registry's tree: keys holding typed values, names compared without
// regard to letter case.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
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

// A key nested however deep is freed and copied without recursion, so no
// file can exhaust the stack.
struct RegKey {
    RegKey() = default;
    ~RegKey();
    RegKey(RegKey&&) = default;
    RegKey& operator=(RegKey&&) = default;

    QString name;
    std::vector<std::unique_ptr<RegKey>> subkeys;
    std::vector<RegValue> values;

    RegKey* subkey(const QString& keyName) const; // case-insensitive
    RegKey& ensureSubkey(const QString& keyName);
    bool removeSubkey(const QString& keyName);
    const RegValue* value(const QString& valueName) const; // case-insensitive
    void setValue(const QString& valueName, quint32 type, QByteArray data);
    bool removeValue(const QString& valueName);
    std::unique_ptr<RegKey> clone() const;
};

// Registry string data <-> text.
QByteArray regStringData(const QString& text); // UTF-16LE + NUL
QString regStringText(const QByteArray& data); // up to the first NUL

// The key at `path` below `key` (each name compared without regard to
// case); null when a key on the way is missing.
RegKey* findKeyAt(RegKey& key, const QStringList& path);
// "Software\Maker\Product" as its key names; empty names are dropped.
QStringList splitKeyPath(const QString& path);
