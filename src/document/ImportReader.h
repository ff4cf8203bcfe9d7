#pragma once
// Reading an import file line by line, with the rules of ImportCleanup.h.
#include "document/ImportCleanup.h"

#include <QString>

class QIODevice;

// Reads the file at `path` (decoded and split into lines as documents are:
// storage/TextFile.h) and cleans it up, with the outcome cleanUpImport
// gives for its lines. Raises EFOpenError when the file cannot be opened or
// read or is no regular file (a pipe is never opened to wait on). The lines
// are read one by one and held only as far as the rules need them; the
// reading stops once the outcome is certain.
ImportResult readImport(const QString& path);
// The same from an open device, read in pieces of `chunk` bytes; `name`
// names it in a refusal (by default its file name).
ImportResult readImport(QIODevice& device, qsizetype chunk = 1 << 16, const QString& name = {});
