#include "storage/RegistryKey.h"

#include <utility>

RegKey::~RegKey()
{
    // The subkeys are taken out before each is freed: freeing one then never
    // reaches further down than itself.
    std::vector<std::unique_ptr<RegKey>> pending = std::move(subkeys);
    while (!pending.empty()) {
        std::unique_ptr<RegKey> key = std::move(pending.back());
        pending.pop_back();
        for (auto& sub : key->subkeys)
            pending.push_back(std::move(sub));
        key->subkeys.clear();
    }
}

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
    // An existing key is returned with the spelling it already has.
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
            // Destroys the whole subtree, so pointers to anything in it are dead afterwards.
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
        // An overwritten value keeps its place and its first spelling; only type and data change.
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
    auto root = std::make_unique<RegKey>();
    std::vector<std::pair<const RegKey*, RegKey*>> pending{{this, root.get()}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->name = from->name;
        to->values = from->values;
        to->subkeys.reserve(from->subkeys.size());
        for (const auto& sub : from->subkeys) {
            to->subkeys.push_back(std::make_unique<RegKey>());
            pending.emplace_back(sub.get(), to->subkeys.back().get());
        }
    }
    return root;
}

// Creates nothing on the way; an empty path gives root itself.
RegKey* findKeyAt(RegKey& root, const QStringList& path)
{
    RegKey* key = &root;
    for (const QString& name : path) {
        key = key->subkey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

// "\Software\\App\" gives Software and App, so a caller that cares about the leading "\" must test
// for it beforehand.
QStringList splitKeyPath(const QString& path) { return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts); }

// UTF-16 little-endian with a two-byte terminator: "Hi" gives 48 00 69 00 00 00, and empty text
// still gives two bytes.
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
    // An odd last byte is ignored, and data without a terminator is read to its end.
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
