#include "settings/ListFont.h"

#include "storage/Registry.h"

namespace {
// Settings paths are relative to the current user's root; a leading "\"
// keeps them so whatever key the accessor still holds open.
QString fromRoot(const QString& keyPath) { return QLatin1Char('\\') + keyPath; }
} // namespace

std::optional<LogFont> readListFont(Registry& reader, const QString& keyPath, const LogFont& current)
{
    // Without a settings path there is no key of ours to read.
    if (keyPath.isEmpty())
        return std::nullopt;
    try {
        if (!reader.OpenKey(fromRoot(keyPath), false))
            return std::nullopt;
        LogFont record = current;
        if (const std::optional<QByteArray> bytes = reader.ReadBinaryData(kListFontValue, LogFont::kSize))
            record.overlay(*bytes);
        return record;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool writeListFont(Registry& writer, const QString& keyPath, const LogFont& record)
{
    if (keyPath.isEmpty() || !writer.OpenKey(fromRoot(keyPath), true))
        return false;
    writer.WriteBinaryData(kListFontValue, record.toBytes());
    return true;
}
