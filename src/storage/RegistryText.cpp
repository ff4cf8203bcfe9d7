#include "storage/RegistryText.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <unordered_map>
#include <vector>

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");

// Root key names a person may write, with the short forms tools accept.
QString canonicalRoot(const QString& name)
{
    static const QStringList roots = {
        QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("HKEY_LOCAL_MACHINE"),  QStringLiteral("HKEY_CLASSES_ROOT"),
        QStringLiteral("HKEY_USERS"),        QStringLiteral("HKEY_CURRENT_CONFIG"),
    };
    static const QStringList shortForms = {
        QStringLiteral("HKCU"), QStringLiteral("HKLM"), QStringLiteral("HKCR"),
        QStringLiteral("HKU"),  QStringLiteral("HKCC"),
    };
    for (qsizetype i = 0; i < roots.size(); ++i) {
        if (name.compare(roots[i], Qt::CaseInsensitive) == 0 || name.compare(shortForms[i], Qt::CaseInsensitive) == 0)
            return roots[i];
    }
    return {};
}

// The reverse of readQuoted: C:\Lists becomes "C:\\Lists". Both the backslash and the quote need
// the escape, or a text ending in a backslash would swallow its closing quote when read.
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

// Cuts at the first semicolon, so it suits only data without quoted text, where a semicolon may
// belong to the value.
QString withoutComment(const QString& text)
{
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    return (semicolon < 0 ? text : text.left(semicolon)).trimmed();
}

// An empty list is valid and gives no bytes. One comma at the end is tolerated, but an empty item
// elsewhere, as in "ec,,ff", or one longer than two digits fails.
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
    const auto unit = [&](qsizetype i) { return char16_t(uchar(data[2 * i]) | (uchar(data[2 * i + 1]) << 8)); };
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
    // A REG_DWORD of another size has no dword form and falls through to hex(4).
    if (v.type == REG_DWORD && v.data.size() == 4) {
        quint32 n = 0;
        // The data is little-endian, so the last byte goes in first: 1a 00 00 00 becomes 0000001a.
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | uchar(v.data[i]);
        out += line + QStringLiteral("dword:%1\r\n").arg(n, 8, 16, QLatin1Char('0'));
        return;
    }
    // The type is in hexadecimal, as the parser expects it. Empty data leaves nothing after the
    // colon, which reads back as zero bytes.
    line += v.type == REG_BINARY ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(v.type, 0, 16);
    // Wrapped as the registry editor wraps long lists.
    for (qsizetype i = 0; i < v.data.size(); ++i) {
        QString byte = QStringLiteral("%1").arg(uchar(v.data[i]), 2, 16, QLatin1Char('0'));
        if (i + 1 < v.data.size())
            byte += QLatin1Char(',');
        // Tested before the byte is added, so a wrapped line ends with a comma and the backslash.
        // A long value name can exceed the limit by itself; the list then starts on the next line.
        if (line.size() + byte.size() > 78) {
            out += line + QStringLiteral("\\\r\n");
            line = QStringLiteral("  ");
        }
        line += byte;
    }
    out += line + QStringLiteral("\r\n");
}

// Each key in the order of a walk from the top, parents before their
// subkeys, without recursion; the path grows and shrinks with the walk, so
// a deep key costs no path of its own for each of its parents.
void appendKeys(QString& out, const RegKey& top)
{
    struct Level {
        const RegKey* key;
        std::size_t next = 0; // the subkey to visit next
        qsizetype pathLength; // of the path up to this key
    };
    QString path = top.name;
    std::vector<Level> levels;
    const auto enter = [&](const RegKey& key) {
        // A key with subkeys is implied by them; one without any is written so it survives.
        if (!key.values.empty() || (key.subkeys.empty() && &key != &top)) {
            out += QStringLiteral("\r\n[") + path + QStringLiteral("]\r\n");
            for (const RegValue& v : key.values)
                appendValue(out, v);
        }
        levels.push_back({&key, 0, path.size()});
    };
    enter(top);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.key->subkeys.size()) {
            levels.pop_back();
            continue;
        }
        const RegKey& sub = *level.key->subkeys[level.next++];
        path.truncate(level.pathLength);
        path += QLatin1Char('\\') + sub.name;
        enter(sub);
    }
}

// The keys and values met so far by their names, so that each line of a
// file finds its key or value at once, however many there are. Removed
// values and keys stay in place, marked, until the text is read; taking each
// out at once would move every one after it.
class TreeIndex {
public:
    RegKey& subkey(RegKey& parent, const QString& name)
    {
        Names& names = namesOf(parent);
        const QString folded = name.toCaseFolded();
        if (const auto it = names.subkeys.constFind(folded); it != names.subkeys.cend())
            return *it.value();
        auto key = std::make_unique<RegKey>();
        key->name = name;
        RegKey* added = key.get();
        parent.subkeys.push_back(std::move(key));
        names.subkeys.insert(folded, added);
        return *added;
    }
    RegKey* existingSubkey(RegKey& parent, const QString& name)
    {
        Names& names = namesOf(parent);
        return names.subkeys.value(name.toCaseFolded(), nullptr);
    }
    void removeSubkey(RegKey& parent, const QString& name)
    {
        Names& names = namesOf(parent);
        const auto it = names.subkeys.find(name.toCaseFolded());
        if (it == names.subkeys.end())
            return;
        m_removedKeys.insert(it.value());
        names.subkeys.erase(it);
        ++names.removedKeys;
    }

    void setValue(RegKey& key, const QString& name, quint32 type, QByteArray data)
    {
        Names& names = namesOf(key);
        const QString folded = name.toCaseFolded();
        if (const auto it = names.values.constFind(folded); it != names.values.cend()) {
            RegValue& v = key.values[std::size_t(it.value())];
            v.type = type;
            v.data = std::move(data);
            return;
        }
        names.values.insert(folded, qsizetype(key.values.size()));
        key.values.push_back({name, type, std::move(data)});
    }
    void removeValue(RegKey& key, const QString& name)
    {
        Names& names = namesOf(key);
        const auto it = names.values.find(name.toCaseFolded());
        if (it == names.values.end())
            return;
        key.values[std::size_t(it.value())].type = kRemoved;
        names.values.erase(it);
        ++names.removedValues;
    }

    // Takes the marked values and keys out, each list in one pass. A removed
    // key may hold keys still to be looked at here: the removed ones are
    // freed only at the end.
    void finish()
    {
        std::vector<std::unique_ptr<RegKey>> removed;
        for (auto& [key, names] : m_names) {
            if (names.removedValues > 0)
                std::erase_if(key->values, [](const RegValue& v) { return v.type == kRemoved; });
            if (names.removedKeys > 0) {
                std::vector<std::unique_ptr<RegKey>>& subkeys = key->subkeys;
                std::size_t kept = 0;
                for (auto& sub : subkeys) {
                    if (m_removedKeys.contains(sub.get()))
                        removed.push_back(std::move(sub));
                    else
                        subkeys[kept++] = std::move(sub);
                }
                subkeys.resize(kept);
            }
        }
        m_names.clear();
    }

private:
    // No type the file can name: hex(...) takes at most eight digits, and this one is taken out.
    static constexpr quint32 kRemoved = 0xFFFFFFFFu;
    struct Names {
        QHash<QString, RegKey*> subkeys;
        QHash<QString, qsizetype> values;
        qsizetype removedValues = 0;
        qsizetype removedKeys = 0;
    };
    // Every key but the root is made by subkey(), empty, so a key first
    // met here has no names yet.
    Names& namesOf(RegKey& key) { return m_names[&key]; }

    std::unordered_map<RegKey*, Names> m_names;
    QSet<RegKey*> m_removedKeys;
};

} // namespace

RegParseResult parseRegistryText(const QByteArray& bytes)
{
    RegParseResult result;
    if (bytes.size() > kMaxRegistryTextBytes) {
        result.error = QStringLiteral("larger than %1 MB").arg(kMaxRegistryTextBytes >> 20);
        return result;
    }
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
    TreeIndex index;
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
            QStringList names = splitKeyPath(path);
            if (names.isEmpty())
                return fail(i, QStringLiteral("empty key name"));
            names[0] = canonicalRoot(names[0].trimmed());
            if (names[0].isEmpty())
                return fail(i, QStringLiteral("unknown root key"));
            if (names.size() > kMaxRegistryKeyDepth)
                return fail(i, QStringLiteral("keys nested more than %1 deep").arg(kMaxRegistryKeyDepth));
            if (erase) {
                const QString last = names.takeLast();
                RegKey* parent = root.get();
                for (qsizetype n = 0; parent && n < names.size(); ++n)
                    parent = index.existingSubkey(*parent, names[n]);
                if (parent)
                    index.removeSubkey(*parent, last);
                current = nullptr;
            } else {
                current = root.get();
                for (const QString& name : names)
                    current = &index.subkey(*current, name);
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
            index.setValue(*current, name, REG_SZ, regStringData(value));
        } else if (withoutComment(data) == QLatin1String("-")) {
            index.removeValue(*current, name);
        } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const QString digits = withoutComment(data.mid(6));
            bool ok = false;
            const quint32 n = digits.toUInt(&ok, 16);
            if (!ok || digits.size() > 8 || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
                return fail(i, QStringLiteral("dword: needs 1 to 8 hexadecimal digits"));
            QByteArray bytes4(4, '\0');
            for (int b = 0; b < 4; ++b)
                bytes4[b] = char((n >> (8 * b)) & 0xff);
            index.setValue(*current, name, REG_DWORD, bytes4);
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
            index.setValue(*current, name, type, bytesN);
        } else {
            return fail(i, QStringLiteral("unknown kind of value"));
        }
    }
    index.finish();
    result.root = std::move(root);
    return result;
}

QByteArray registryText(const RegKey& root)
{
    QString out = kHeader + QStringLiteral("\r\n");
    for (const auto& top : root.subkeys)
        appendKeys(out, *top);
    return out.toUtf8();
}
