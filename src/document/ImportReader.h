#pragma once
// Reading an import file line by line, with the rules of ImportCleanup.h.
#include "document/ImportCleanup.h"

#include <QString>

class QIODevice;

// Reads the file at `path` (line ends as in documents, a NUL ends the text;
// UTF-8 or Windows-1252) and cleans it up, with the outcome cleanUpImport
// gives for its lines. Raises EFOpenError when the file cannot be opened or
// read. The lines are read one by one and held only as far as the rules
// need them; the reading stops once the outcome is certain.
ImportResult readImport(const QString& path);
// The same from an open device, read in pieces of `chunk` bytes.
ImportResult readImport(QIODevice& device, qsizetype chunk = 1 << 16);
