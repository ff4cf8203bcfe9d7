#pragma once
// The list font in the registry: the binary value "__FONT" under the
// window's settings key, holding the font's 60-byte description record.
#include "storage/LogFont.h"

#include <QString>
#include <optional>

class Registry;

inline const QString kListFontValue = QStringLiteral("__FONT");

// The record to make the list font from at start, or nullopt when the list
// keeps its font: the key cannot be opened, or the value is not binary or is
// longer than the record. A missing value gives `current` back; a shorter
// one replaces only the leading bytes of `current`. Never throws: a bad value
// is no reason to bother the user at start.
std::optional<LogFont> readListFont(Registry& reader, const QString& keyPath, const LogFont& current);

// Stores the record. False when the key can be neither opened nor created
// (nothing is stored then); a failed write throws ERegistryException.
bool writeListFont(Registry& writer, const QString& keyPath, const LogFont& record);
