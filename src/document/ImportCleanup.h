#pragma once
// Import of a plain text file as a new checklist: which lines of the file
// become items, the refusals, and the folder the import dialog opens in next.
//
// Each line is trimmed of every character with a code of 32 or below at both
// ends. A trimmed line longer than 127 characters refuses the whole file; one
// shorter than 2 characters is dropped. A file needs at least 2 lines.
// Characters are counted as the reader sees them: a letter with its accents
// is one, however the file encodes it.
#include <QString>
#include <QStringList>
#include <QStringView>

class QIODevice;

inline constexpr qsizetype kImportMaxLength = 127;
inline constexpr qsizetype kImportMinLength = 2;

enum class ImportOutcome {
    Items,       // `items` holds what to add (possibly nothing)
    Empty,       // the file has no lines
    OneLine,     // the file has exactly one line
    LineTooLong, // `line` is too long after trimming
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::Items;
    QStringList items;  // the kept lines, trimmed, in file order
    qsizetype line = 0; // LineTooLong: its number in the file, counted from 1
};

// Removes every leading and trailing character with a code of 32 or below.
QString trimControls(QString line);

// The number of characters a reader sees (grapheme clusters).
qsizetype visibleLength(QStringView text);

// Applies the rules above to the lines of a file.
ImportResult cleanUpImport(QStringList lines);

// Reads the file at `path` (decoded and split into lines as documents are:
// storage/TextFile.h) and cleans it up, with the outcome cleanUpImport
// gives for its lines. Raises EFOpenError when the file cannot be opened or
// read or is no regular file (a pipe is never opened to wait on). The lines
// are read one by one and held only as far as the rules need them; the
// reading stops once the outcome is certain (ImportReader.cpp).
ImportResult readImport(const QString& path);
// The same from an open device, read in pieces of `chunk` bytes; `name`
// names it in a refusal (by default its file name).
ImportResult readImport(QIODevice& device, qsizetype chunk = 1 << 16, const QString& name = {});

// The message that refuses `result` for the file at `path`; empty when the
// result is to be imported.
QString importRefusal(const ImportResult& result, const QString& path);

// The folder of a file, without a trailing delimiter unless it is a root
// ("/", or "C:/" where drives exist).
QString importFolder(const QString& filePath);
