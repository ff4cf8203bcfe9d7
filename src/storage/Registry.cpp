#include "storage/Registry.h"

#include "core/UserFolders.h"
#include "storage/FileReplacer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>
#include <QtDebug>

#include <sys/stat.h>

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kCurrentUser = QStringLiteral("HKEY_CURRENT_USER");

std::function<void(const QString&)>& diagnosticSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

// Root key names a person may write, with the short forms tools accept.
QString canonicalRoot(const QString& name)
{
    static const QStringList roots = {
        QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("HKEY_LOCAL_MACHINE"),
        QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_USERS"),
        QStringLiteral("HKEY_CURRENT_CONFIG"),
    };
    static const QStringList shortForms = {
        QStringLiteral("HKCU"), QStringLiteral("HKLM"), QStringLiteral("HKCR"),
        QStringLiteral("HKU"), QStringLiteral("HKCC"),
    };
    for (qsizetype i = 0; i < roots.size(); ++i) {
        if (name.compare(roots[i], Qt::CaseInsensitive) == 0 || name.compare(shortForms[i], Qt::CaseInsensitive) == 0)
            return roots[i];
    }
    return {};
}

// A name that fits on one line of the file.
bool isStorableName(const QString& name)
{
    return !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r')) && !name.contains(QChar(0));
}

bool isStorableKeyName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('\\')) && isStorableName(name);
}

QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text starting at line[pos] == '"'. Only \\ and \" are
// escapes; any other backslash stands for itself, as people write paths.
bool readQuoted(const QString& line, qsizetype& pos, QString& out)
{
    out.clear();
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\\') && i + 1 < line.size()
            && (line[i + 1] == QLatin1Char('\\') || line[i + 1] == QLatin1Char('"'))) {
            out += line[++i];
        } else if (c == QLatin1Char('"')) {
            pos = i + 1;
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

// What may follow a value: nothing, or a comment.
bool onlyCommentFollows(const QString& rest)
{
    const QString r = rest.trimmed();
    return r.isEmpty() || r.startsWith(QLatin1Char(';'));
}

QString withoutComment(const QString& text)
{
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    return (semicolon < 0 ? text : text.left(semicolon)).trimmed();
}

bool parseHexBytes(QString list, QByteArray& out)
{
    list.remove(QLatin1Char(' '));
    list.remove(QLatin1Char('\t'));
    out.clear();
    if (list.isEmpty())
        return true;
    if (list.endsWith(QLatin1Char(',')))
        list.chop(1);
    const QStringList parts = list.split(QLatin1Char(','));
    out.reserve(parts.size());
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 2)
            return false;
        bool ok = false;
        const uint byte = part.toUInt(&ok, 16);
        if (!ok)
            return false;
        out.append(char(byte));
    }
    return true;
}

// True when the data is one clean line of text: it can be written "quoted".
bool isPlainString(const QByteArray& data)
{
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    const qsizetype units = data.size() / 2;
    const auto unit = [&](qsizetype i) {
        return char16_t(uchar(data[2 * i]) | (uchar(data[2 * i + 1]) << 8));
    };
    if (unit(units - 1) != 0)
        return false;
    for (qsizetype i = 0; i + 1 < units; ++i) {
        const char16_t u = unit(i);
        if (u == 0 || u == u'\r' || u == u'\n')
            return false;
    }
    const QString text = regStringText(data);
    return QString::fromUtf8(text.toUtf8()) == text; // no lone surrogates
}

void appendValue(QString& out, const RegValue& v)
{
    QString line = v.name.isEmpty() ? QStringLiteral("@=") : quoted(v.name) + QLatin1Char('=');
    if ((v.type == REG_SZ) && isPlainString(v.data)) {
        out += line + quoted(regStringText(v.data)) + QStringLiteral("\r\n");
        return;
    }
    if (v.type == REG_DWORD && v.data.size() == 4) {
        quint32 n = 0;
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | uchar(v.data[i]);
        out += line + QStringLiteral("dword:%1\r\n").arg(n, 8, 16, QLatin1Char('0'));
        return;
    }
    line += v.type == REG_BINARY ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(v.type, 0, 16);
    // Wrapped as the registry editor wraps long lists.
    for (qsizetype i = 0; i < v.data.size(); ++i) {
        QString byte = QStringLiteral("%1").arg(uchar(v.data[i]), 2, 16, QLatin1Char('0'));
        if (i + 1 < v.data.size())
            byte += QLatin1Char(',');
        if (line.size() + byte.size() > 78) {
            out += line + QStringLiteral("\\\r\n");
            line = QStringLiteral("  ");
        }
        line += byte;
    }
    out += line + QStringLiteral("\r\n");
}

void appendKey(QString& out, const RegKey& key, const QString& path, bool topLevel)
{
    // A key with subkeys is implied by them; one without any is written so it survives.
    if (!key.values.empty() || (key.subkeys.empty() && !topLevel)) {
        out += QStringLiteral("\r\n[") + path + QStringLiteral("]\r\n");
        for (const RegValue& v : key.values)
            appendValue(out, v);
    }
    for (const auto& sub : key.subkeys)
        appendKey(out, *sub, path + QLatin1Char('\\') + sub->name, false);
}

RegKey* walk(RegKey& root, const QStringList& path)
{
    RegKey* key = &root;
    for (const QString& name : path) {
        key = key->subkey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

QStringList underCurrentUser(const QStringList& path) { return QStringList{kCurrentUser} + path; }

QStringList splitPath(const QString& path) { return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts); }

QString invalidDataType(const QString& name) { return QStringLiteral("Invalid data type for '%1'").arg(name); }

} // namespace

// ---------------------------------------------------------------------------
// Keys

RegKey* RegKey::subkey(const QString& keyName) const
{
    for (const auto& sub : subkeys) {
        if (sub->name.compare(keyName, Qt::CaseInsensitive) == 0)
            return sub.get();
    }
    return nullptr;
}

RegKey& RegKey::ensureSubkey(const QString& keyName)
{
    if (RegKey* existing = subkey(keyName))
        return *existing;
    auto key = std::make_unique<RegKey>();
    key->name = keyName;
    subkeys.push_back(std::move(key));
    return *subkeys.back();
}

bool RegKey::removeSubkey(const QString& keyName)
{
    for (auto it = subkeys.begin(); it != subkeys.end(); ++it) {
        if ((*it)->name.compare(keyName, Qt::CaseInsensitive) == 0) {
            subkeys.erase(it);
            return true;
        }
    }
    return false;
}

const RegValue* RegKey::value(const QString& valueName) const
{
    for (const RegValue& v : values) {
        if (v.name.compare(valueName, Qt::CaseInsensitive) == 0)
            return &v;
    }
    return nullptr;
}

void RegKey::setValue(const QString& valueName, quint32 type, QByteArray data)
{
    for (RegValue& v : values) {
        if (v.name.compare(valueName, Qt::CaseInsensitive) == 0) {
            v.type = type;
            v.data = std::move(data);
            return;
        }
    }
    values.push_back({valueName, type, std::move(data)});
}

bool RegKey::removeValue(const QString& valueName)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it->name.compare(valueName, Qt::CaseInsensitive) == 0) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

std::unique_ptr<RegKey> RegKey::clone() const
{
    auto copy = std::make_unique<RegKey>();
    copy->name = name;
    copy->values = values;
    copy->subkeys.reserve(subkeys.size());
    for (const auto& sub : subkeys)
        copy->subkeys.push_back(sub->clone());
    return copy;
}

// ---------------------------------------------------------------------------
// Text format

QByteArray regStringData(const QString& text)
{
    QByteArray data;
    data.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        data.append(char(c.unicode() & 0xff));
        data.append(char(c.unicode() >> 8));
    }
    data.append('\0');
    data.append('\0');
    return data;
}

QString regStringText(const QByteArray& data)
{
    QString text;
    const qsizetype units = data.size() / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = char16_t(uchar(data[2 * i]) | (uchar(data[2 * i + 1]) << 8));
        if (u == 0)
            break;
        text += QChar(u);
    }
    return text;
}

RegParseResult parseRegistryText(const QByteArray& bytes)
{
    RegParseResult result;
    QString text;
    if (bytes.startsWith("\xff\xfe")) {
        // The registry editor's own exports are UTF-16LE.
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8);
        text = decoder(bytes);
        if (decoder.hasError()) {
            result.error = QStringLiteral("not UTF-8 text");
            return result;
        }
    }
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    if (text.contains(QChar(0))) {
        result.error = QStringLiteral("binary content");
        return result;
    }

    const QStringList lines = text.split(QLatin1Char('\n'));
    auto root = std::make_unique<RegKey>();
    RegKey* current = nullptr;
    bool first = true;
    const auto fail = [&](qsizetype lineIndex, const QString& what) {
        result.error = QStringLiteral("line %1: %2").arg(lineIndex + 1).arg(what);
        return std::move(result);
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (first) {
            first = false;
            if (line.compare(kHeader, Qt::CaseInsensitive) == 0)
                continue;
        }

        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
            if (close < 0 || !onlyCommentFollows(line.mid(close + 1)))
                return fail(i, QStringLiteral("a key name must end with ]"));
            // Key names may begin or end with blanks: only the root's name is trimmed.
            QString path = line.mid(1, close - 1);
            const bool erase = path.startsWith(QLatin1Char('-'));
            if (erase)
                path.remove(0, 1);
            QStringList names = splitPath(path);
            if (names.isEmpty())
                return fail(i, QStringLiteral("empty key name"));
            names[0] = canonicalRoot(names[0].trimmed());
            if (names[0].isEmpty())
                return fail(i, QStringLiteral("unknown root key"));
            if (erase) {
                const QString last = names.takeLast();
                if (RegKey* parent = walk(*root, names))
                    parent->removeSubkey(last);
                current = nullptr;
            } else {
                current = root.get();
                for (const QString& name : names)
                    current = &current->ensureSubkey(name);
            }
            continue;
        }

        if (!current)
            return fail(i, QStringLiteral("a value outside a key"));

        QString name;
        qsizetype pos = 0;
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (line.startsWith(QLatin1Char('"'))) {
            if (!readQuoted(line, pos, name))
                return fail(i, QStringLiteral("unterminated value name"));
        } else {
            return fail(i, QStringLiteral("neither a key nor a value"));
        }
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        if (pos >= line.size() || line[pos] != QLatin1Char('='))
            return fail(i, QStringLiteral("= expected after the value name"));
        const QString data = line.mid(pos + 1).trimmed();

        if (data.startsWith(QLatin1Char('"'))) {
            QString value;
            qsizetype end = 0;
            if (!readQuoted(data, end, value))
                return fail(i, QStringLiteral("unterminated text"));
            if (!onlyCommentFollows(data.mid(end)))
                return fail(i, QStringLiteral("unexpected characters after the text"));
            current->setValue(name, REG_SZ, regStringData(value));
        } else if (withoutComment(data) == QLatin1String("-")) {
            current->removeValue(name);
        } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const QString digits = withoutComment(data.mid(6));
            bool ok = false;
            const quint32 n = digits.toUInt(&ok, 16);
            if (!ok || digits.size() > 8 || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
                return fail(i, QStringLiteral("dword: needs 1 to 8 hexadecimal digits"));
            QByteArray bytes4(4, '\0');
            for (int b = 0; b < 4; ++b)
                bytes4[b] = char((n >> (8 * b)) & 0xff);
            current->setValue(name, REG_DWORD, bytes4);
        } else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            quint32 type = REG_BINARY;
            qsizetype colon = data.indexOf(QLatin1Char(':'));
            if (colon < 0)
                return fail(i, QStringLiteral("hex needs a colon"));
            const QString kind = data.mid(3, colon - 3).trimmed();
            if (!kind.isEmpty()) {
                if (!kind.startsWith(QLatin1Char('(')) || !kind.endsWith(QLatin1Char(')')))
                    return fail(i, QStringLiteral("hex(type): expected"));
                bool ok = false;
                type = kind.mid(1, kind.size() - 2).trimmed().toUInt(&ok, 16);
                if (!ok)
                    return fail(i, QStringLiteral("bad type number in hex(type)"));
            }
            // A list may go on over several lines, each but the last ending with "\".
            QString list;
            QString piece = withoutComment(data.mid(colon + 1));
            const qsizetype startLine = i;
            while (piece.endsWith(QLatin1Char('\\'))) {
                piece.chop(1);
                list += piece;
                if (++i >= lines.size())
                    return fail(startLine, QStringLiteral("the file ends inside a continued list"));
                piece = withoutComment(lines[i]);
            }
            list += piece;
            QByteArray bytesN;
            if (!parseHexBytes(list, bytesN))
                return fail(startLine, QStringLiteral("bad hexadecimal byte list"));
            current->setValue(name, type, bytesN);
        } else {
            return fail(i, QStringLiteral("unknown kind of value"));
        }
    }
    result.root = std::move(root);
    return result;
}

QByteArray registryText(const RegKey& root)
{
    QString out = kHeader + QStringLiteral("\r\n");
    for (const auto& top : root.subkeys)
        appendKey(out, *top, top->name, true);
    return out.toUtf8();
}

// ---------------------------------------------------------------------------
// Hive

namespace {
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
    std::shared_ptr<Hive>& hive = currentHive();
    if (!hive || hive->filePath() != path)
        hive = std::make_shared<Hive>(path);
    return hive;
}

void Hive::setCurrentFile(const QString& filePath) { currentHiveOverride() = filePath; }

Hive::Stamp Hive::stampOf(const QString& path)
{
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
    QFile file(m_path);
    QByteArray bytes;
    bool readOk = file.open(QIODevice::ReadOnly);
    if (readOk) {
        bytes = file.readAll();
        readOk = file.error() == QFileDevice::NoError;
    }
    if (!readOk) {
        const QString why = QStringLiteral("The registry file %1 cannot be read (%2); default settings apply.")
                                .arg(QDir::toNativeSeparators(m_path), file.errorString());
        m_root = std::make_unique<RegKey>();
        m_bytes.clear();
        m_blocked = true;
        if (m_reported != why.toUtf8()) {
            m_reported = why.toUtf8();
            Registry::diagnostic(why);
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
        *error = QStringLiteral("the registry file is damaged and could not be moved aside");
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
        lock.emplace(m_path + QStringLiteral(".lock"));
        if (lock->tryLock(m_lockTimeout)) {
            QFile again(m_path);
            if (again.open(QIODevice::ReadOnly) && again.readAll() != bytes) {
                again.close();
                return reload(true, nullptr);
            }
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
        message = QStringLiteral("The registry file %1 is damaged (%2); it was kept as %3 and default settings apply.")
                      .arg(QDir::toNativeSeparators(m_path), parseError, QDir::toNativeSeparators(aside));
        m_blocked = false;
        m_stamp = stampOf(m_path);
    } else {
        message = QStringLiteral("The registry file %1 is damaged (%2) and could not be moved aside; default "
                                 "settings apply and settings are not saved.")
                      .arg(QDir::toNativeSeparators(m_path), parseError);
    }
    if (moved || m_reported != message.toUtf8()) {
        m_reported = message.toUtf8();
        Registry::diagnostic(message);
    }
    return moved;
}

const RegKey* Hive::findKey(const QStringList& path)
{
    refresh();
    return walk(*m_root, path);
}

bool Hive::writeFile(const QByteArray& bytes, QString* error)
{
    QString why;
    if (replaceFile(m_path, bytes, &why))
        return true;
    if (error)
        *error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(m_path), why);
    return false;
}

bool Hive::modify(const std::function<bool(RegKey& root)>& change, QString* error)
{
    if (m_inTransaction) {
        std::unique_ptr<RegKey> before = m_root->clone();
        if (change(*m_root))
            return true;
        m_root = std::move(before);
        if (error)
            *error = QStringLiteral("the change was refused");
        return false;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(m_lockTimeout)) {
        if (error)
            *error = QStringLiteral("cannot lock %1").arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    // Another instance may have written since this one last looked.
    if (!reload(true, error))
        return false;
    std::unique_ptr<RegKey> before = m_root->clone();
    if (!change(*m_root)) {
        m_root = std::move(before);
        if (error)
            *error = QStringLiteral("the change was refused");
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

bool Hive::transact(const std::function<void()>& body, QString* error)
{
    if (m_inTransaction) {
        body();
        return true;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(m_lockTimeout)) {
        if (error)
            *error = QStringLiteral("cannot lock %1").arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    if (!reload(true, error))
        return false;
    std::unique_ptr<RegKey> before = m_root->clone();
    m_inTransaction = true;
    try {
        body();
    } catch (...) {
        m_inTransaction = false;
        m_root = std::move(before);
        throw;
    }
    m_inTransaction = false;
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

// ---------------------------------------------------------------------------
// Registry

Registry::Registry(std::shared_ptr<Hive> hive) : m_hive(std::move(hive)) {}

Registry::~Registry() = default;

void Registry::setDiagnosticSink(std::function<void(const QString&)> sink) { diagnosticSink() = std::move(sink); }

void Registry::diagnostic(const QString& message)
{
    if (diagnosticSink())
        diagnosticSink()(message);
    else
        qWarning().noquote() << message;
}

QStringList Registry::resolve(const QString& path) const
{
    const QStringList names = splitPath(path);
    if (path.startsWith(QLatin1Char('\\')) || !m_open)
        return names;
    return m_keyPath + names;
}

QStringList Registry::sectionPath(const QString& section) const { return m_keyPath + splitPath(section); }

bool Registry::OpenKey(const QString& path, bool canCreate)
{
    const QStringList target = resolve(path);
    bool ok = m_hive->findKey(underCurrentUser(target)) != nullptr;
    if (!ok && canCreate) {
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
    if (target.isEmpty() || !m_hive->findKey(underCurrentUser(target)))
        return false;
    const QString last = target.takeLast();
    return m_hive->modify([&](RegKey& root) {
        RegKey* parent = walk(root, underCurrentUser(target));
        return parent && parent->removeSubkey(last);
    });
}

QStringList Registry::GetKeyNames()
{
    QStringList names;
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
    if (!ValueExists(name))
        return false;
    return m_hive->modify([&](RegKey& root) {
        RegKey* key = walk(root, underCurrentUser(m_keyPath));
        return key && key->removeValue(name);
    });
}

void Registry::setValue(const QStringList& keyPath, const QString& name, quint32 type, const QByteArray& data,
                        const QString& sectionForError)
{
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
        if (!isStorableName(name))
            return false;
        key->setValue(name, type, data);
        return true;
    });
    if (ok)
        return;
    if (keyRefused || !keyExisted)
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(sectionForError));
    throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

void Registry::Batch(const std::function<void()>& body, const std::shared_ptr<Hive>& hive)
{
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
    m_keyPath = splitPath(path);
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
    if (v->data.isEmpty())
        return {};
    if (v->type == REG_SZ || v->type == REG_EXPAND_SZ)
        return regStringText(v->data);
    throw ERegistryException(invalidDataType(name));
}

std::optional<int> Registry::textToInteger(const QString& text)
{
    QString s = text;
    if (s.size() > 2 && s[0] == QLatin1Char('0') && (s[1] == QLatin1Char('x') || s[1] == QLatin1Char('X')))
        s = QLatin1Char('$') + s.mid(2);
    if (s.startsWith(QLatin1Char('$'))) {
        // Up to 32 bits, read as the signed number with the same bits ($FFFFFFFF is -1).
        QString digits = s.mid(1);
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
    for (qsizetype i = start; i < s.size(); ++i) {
        if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int n = s.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

int Registry::ReadInteger(const QString& section, const QString& name, int def)
{
    return textToInteger(ReadString(section, name, QString())).value_or(def);
}

void Registry::WriteString(const QString& section, const QString& name, const QString& value)
{
    setValue(sectionPath(section), name, REG_SZ, regStringData(value), section);
}

void Registry::WriteInteger(const QString& section, const QString& name, int value)
{
    WriteString(section, name, QString::number(value));
}
