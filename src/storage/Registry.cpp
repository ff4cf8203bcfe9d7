/*
 * Reads and writes typed values in keys below HKEY_CURRENT_USER of a Hive. Paths are split into
 * names and prefixed with that root; reads then go through findKey and changes through modify,
 * whose callback looks the key up again by path because the hive may have re-read its tree.
 * m_keyPath is the shared position: resolve() starts from it only while a key is open, whereas
 * sectionPath() and the value methods use it regardless. Failed writes of values raise
 * ERegistryException, while the key operations report failure through their result.
 */
#include "storage/Registry.h"

#include <QCoreApplication>

namespace {

const QString kCurrentUser = QStringLiteral("HKEY_CURRENT_USER");

// A name that fits on one line of the file.
bool isStorableName(const QString& name)
{
    return !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r')) && !name.contains(QChar(0));
}

bool isStorableKeyName(const QString& name)
{
    // A backslash separates names in a path, so it cannot be part of one.
    return !name.isEmpty() && !name.contains(QLatin1Char('\\')) && isStorableName(name);
}

QStringList underCurrentUser(const QStringList& path) { return QStringList{kCurrentUser} + path; }

QString invalidDataType(const QString& name)
{
    return QCoreApplication::translate("Registry", "Invalid data type for '%1'").arg(name);
}

} // namespace

Registry::Registry(std::shared_ptr<Hive> hive) : m_hive(std::move(hive)) {}

Registry::~Registry() = default;

QStringList Registry::resolve(const QString& path) const
{
    const QStringList names = splitKeyPath(path);
    // With Software open, Fonts means Software\Fonts, but \Fonts is taken from HKEY_CURRENT_USER.
    if (path.startsWith(QLatin1Char('\\')) || !m_open)
        return names;
    return m_keyPath + names;
}

QStringList Registry::sectionPath(const QString& section) const { return m_keyPath + splitKeyPath(section); }

bool Registry::OpenKey(const QString& path, bool canCreate)
{
    const QStringList target = resolve(path);
    bool ok = m_hive->findKey(underCurrentUser(target)) != nullptr;
    if (!ok && canCreate) {
        // A refused name partway down the path returns false, and modify then drops the keys
        // already added for the names before it.
        ok = m_hive->modify([&](RegKey& root) {
            RegKey* key = &root.ensureSubkey(kCurrentUser);
            for (const QString& name : target) {
                if (!isStorableKeyName(name))
                    return false;
                key = &key->ensureSubkey(name);
            }
            return true;
        });
    }
    // The position moves only on success; after a failure the previously open key stays open.
    if (ok) {
        m_keyPath = target;
        m_open = true;
    }
    return ok;
}

void Registry::CloseKey()
{
    m_keyPath.clear();
    m_open = false;
}

QString Registry::CurrentPath() const { return m_open ? m_keyPath.join(QLatin1Char('\\')) : QString(); }

bool Registry::KeyExists(const QString& path) { return m_hive->findKey(underCurrentUser(resolve(path))) != nullptr; }

bool Registry::DeleteKey(const QString& path)
{
    QStringList target = resolve(path);
    // An empty target would be HKEY_CURRENT_USER itself, which has no name left to take off and is
    // not deleted.
    if (target.isEmpty() || !m_hive->findKey(underCurrentUser(target)))
        return false;
    const QString last = target.takeLast();
    return m_hive->modify([&](RegKey& root) {
        // Another instance may have removed the parent since the check above, because modify works
        // on the file as it is now.
        RegKey* parent = findKeyAt(root, underCurrentUser(target));
        return parent && parent->removeSubkey(last);
    });
}

QStringList Registry::GetKeyNames()
{
    QStringList names;
    // After CloseKey the path is empty, so this lists the keys directly below HKEY_CURRENT_USER.
    if (const RegKey* key = m_hive->findKey(underCurrentUser(m_keyPath))) {
        for (const auto& sub : key->subkeys)
            names << sub->name;
    }
    return names;
}

QStringList Registry::GetValueNames()
{
    QStringList names;
    if (const RegKey* key = m_hive->findKey(underCurrentUser(m_keyPath))) {
        for (const RegValue& v : key->values)
            names << v.name;
    }
    return names;
}

const RegValue* Registry::findValue(const QStringList& keyPath, const QString& name)
{
    const RegKey* key = m_hive->findKey(underCurrentUser(keyPath));
    return key ? key->value(name) : nullptr;
}

bool Registry::ValueExists(const QString& name) { return findValue(m_keyPath, name) != nullptr; }

bool Registry::DeleteValue(const QString& name)
{
    // Asking first spares a locked rewrite of the file when there is nothing to delete.
    if (!ValueExists(name))
        return false;
    return m_hive->modify([&](RegKey& root) {
        RegKey* key = findKeyAt(root, underCurrentUser(m_keyPath));
        return key && key->removeValue(name);
    });
}

void Registry::setValue(const QStringList& keyPath, const QString& name, quint32 type, const QByteArray& data,
                        const QString& sectionForError)
{
    // Noted before the change, because it decides the message: if the key was missing, any failure
    // is reported as a failure to create it, even one caused by the value's name.
    const bool keyExisted = m_hive->findKey(underCurrentUser(keyPath)) != nullptr;
    bool keyRefused = false;
    const bool ok = m_hive->modify([&](RegKey& root) {
        RegKey* key = &root.ensureSubkey(kCurrentUser);
        for (const QString& keyName : keyPath) {
            if (!isStorableKeyName(keyName)) {
                keyRefused = true;
                return false;
            }
            key = &key->ensureSubkey(keyName);
        }
        // Refusing here also discards keys created in the loop, so a bad value name leaves no
        // empty keys behind.
        if (!isStorableName(name))
            return false;
        key->setValue(name, type, data);
        return true;
    });
    if (ok)
        return;
    if (keyRefused || !keyExisted)
        throw ERegistryException(
            QCoreApplication::translate("Registry", "Failed to create key %1").arg(sectionForError));
    throw ERegistryException(QCoreApplication::translate("Registry", "Failed to set data for '%1'").arg(name));
}

void Registry::Batch(const std::function<void()>& body, const std::shared_ptr<Hive>& hive)
{
    // Tells the two failures of transact apart. If the body never ran, it runs now without a
    // transaction and each change is stored separately; if it did run, running it again would
    // repeat its effects, so the error is raised instead.
    bool ran = false;
    QString error;
    const bool stored = hive->transact(
        [&] {
            ran = true;
            body();
        },
        &error);
    if (stored)
        return;
    if (!ran) {
        body();
        return;
    }
    if (!error.isEmpty())
        error[0] = error[0].toUpper();
    throw ERegistryException(error);
}

QString Registry::ReadStringValue(const QString& name) { return ReadString(QString(), name, QString()); }

void Registry::WriteStringValue(const QString& name, const QString& value)
{
    setValue(m_keyPath, name, REG_SZ, regStringData(value), CurrentPath());
}

std::optional<QByteArray> Registry::ReadBinaryData(const QString& name, int maxSize)
{
    const RegValue* v = findValue(m_keyPath, name);
    if (!v)
        return std::nullopt;
    // An absent value gives nullopt, but one of another type or too long raises: with maxSize 60,
    // 60 bytes are returned and 61 are refused.
    if (v->type != REG_BINARY || v->data.size() > maxSize)
        throw ERegistryException(invalidDataType(name));
    return v->data;
}

void Registry::WriteBinaryData(const QString& name, const QByteArray& data)
{
    setValue(m_keyPath, name, REG_BINARY, data, CurrentPath());
}

QString Registry::Open(const QString& path)
{
    // Set before OpenKey, which changes the path only on success. If the key can't be opened or
    // created, section reads still address the requested path and return their defaults, and a
    // later write tries to create it again.
    m_keyPath = splitKeyPath(path);
    m_open = false;
    m_open = OpenKey(QLatin1Char('\\') + path, true);
    if (!m_open)
        return {};
    return path.startsWith(QLatin1Char('\\')) ? path.mid(1) : path;
}

QString Registry::ReadString(const QString& section, const QString& name, const QString& def)
{
    const RegValue* v = findValue(sectionPath(section), name);
    if (!v)
        return def;
    // Tested before the type, so an empty value of any type reads as empty text and does not
    // raise.
    if (v->data.isEmpty())
        return {};
    if (v->type == REG_SZ || v->type == REG_EXPAND_SZ)
        return regStringText(v->data);
    throw ERegistryException(invalidDataType(name));
}

std::optional<int> Registry::textToInteger(const QString& text)
{
    QString s = text;
    // Both hex spellings take one route: 0x1F becomes $1F. A bare 0x is too short for this and
    // fails the decimal check below.
    if (s.size() > 2 && s[0] == QLatin1Char('0') && (s[1] == QLatin1Char('x') || s[1] == QLatin1Char('X')))
        s = QLatin1Char('$') + s.mid(2);
    if (s.startsWith(QLatin1Char('$'))) {
        // Up to 32 bits, read as the signed number with the same bits ($FFFFFFFF is -1).
        QString digits = s.mid(1);
        // Leading zeros don't count towards the eight digits: $00000000FF is 255, and $0 keeps its
        // only digit.
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        for (QChar c : digits) {
            if (!isxdigit(c.unicode()) || c.unicode() > 127)
                return std::nullopt;
        }
        return int(quint32(digits.toUInt(nullptr, 16)));
    }
    qsizetype start = (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) ? 1 : 0;
    if (start >= s.size())
        return std::nullopt;
    // Checked by hand because toInt would also accept surrounding spaces.
    for (qsizetype i = start; i < s.size(); ++i) {
        if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // Digits alone can still overflow: 2147483648 fails here and gives nullopt.
    const int n = s.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

int Registry::ReadInteger(const QString& section, const QString& name, int def)
{
    // Absent, empty or non-numeric text gives def, but a value of a non-text type still raises
    // from ReadString.
    return textToInteger(ReadString(section, name, QString())).value_or(def);
}

void Registry::WriteString(const QString& section, const QString& name, const QString& value)
{
    setValue(sectionPath(section), name, REG_SZ, regStringData(value), section);
}

void Registry::WriteInteger(const QString& section, const QString& name, int value)
{
    // Integers are stored as decimal text, the form textToInteger reads back.
    WriteString(section, name, QString::number(value));
}
