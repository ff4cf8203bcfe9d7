#pragma once
/*
 * The registry editor's export syntax, which the settings file is kept in:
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
 * Comments start with ";"; LF or CR LF line ends.
 */
#include "storage/RegistryKey.h"

// Result of reading registry text.
struct RegParseResult {
    std::unique_ptr<RegKey> root; // null when the text is damaged
    QString error;                // "line N: what is wrong"
};

// Beyond these a text is no settings file of ours but damaged: the
// settings of a program are some kilobytes, and the registry itself nests
// keys at most 512 deep. Within them reading takes time in proportion to
// the text (a key of 250,000 values, a key 512 deep) and a bounded stack.
inline constexpr qsizetype kMaxRegistryTextBytes = qsizetype(16) << 20;
inline constexpr qsizetype kMaxRegistryKeyDepth = 512; // the root key (HKEY_CURRENT_USER) counts

// The text format on its own, so it can be tested and fuzzed without files.
// The root key is nameless; its subkeys are the root keys (HKEY_CURRENT_USER, ...).
RegParseResult parseRegistryText(const QByteArray& bytes);
QByteArray registryText(const RegKey& root);
