#pragma once
// The checklist document (.tkr): one line per item, the flag character
// "1" (checked) or "0" (unchecked) directly followed by the caption, every
// line ending with CR LF. Reading accepts more than writing produces: any
// line end, no final line end, lines in UTF-8, Windows-1252 or UTF-16 (as
// storage/TextFile.h reads them), and lines without a flag.
#include "checklist/CaptionStore.h"
#include "storage/FileReplacer.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct DocumentLine {
    QString caption;
    bool checked = false;

    friend bool operator==(const DocumentLine&, const DocumentLine&) = default;
};

// The largest document read: room for ten million items of short captions
// (a file of about 195 MB) and some more. Once it is in the window a
// document takes about 7 bytes of memory for each byte of its file
// (measured with the program on files of short captions in random order:
// a peak of 171 MB for a million items in 19 MB, 1.32 GB for ten million
// in 195 MB), so a file at this limit needs about 1.8 GB.
inline constexpr qint64 kMaxDocumentBytes = qint64(256) << 20;

// Reads the document at `path`. Each line gives one item: a line that
// starts with "0" or "1" is that flag and the caption after it, checked
// exactly when the flag is "1"; any other line is an unchecked item whose
// caption is the whole line. An empty line and a flag alone (even "1") give
// an unchecked item with an empty caption. Raises EFOpenError ("Cannot open
// file <path> (<why>)") when the file cannot be read, is not a regular file
// or is larger than kMaxDocumentBytes; nothing is read then.
std::vector<DocumentLine> readDocument(const QString& path);
// The same, the captions packed into a store: a large document takes little
// more memory than its file.
struct DocumentTexts {
    CaptionStore texts;
    std::vector<CaptionStore::Text, LargeAllocator<CaptionStore::Text>> captions; // in `texts` or `held`
    std::vector<bool> checked;
    // Captions that lie in a list's own store, kept valid while these are
    // (a copy of a list's items that copies no characters).
    std::vector<CaptionStore::Hold> held;
};
DocumentTexts readDocumentTexts(const QString& path);
// The same into `items`, its captions into their own store.
struct KeptItems;
void readDocumentItems(const QString& path, KeptItems& items);
// Writes the document to `path`; a failed write leaves the old file as it was.
void writeDocument(const QString& path, const std::vector<DocumentLine>& items);
// The same, asking for each of `count` items in turn.
struct DocumentItem {
    QAnyStringView caption;
    bool checked;
};
// `links` says what a symbolic link at `path` means (see FileReplacer).
void writeDocument(const QString& path, qsizetype count, const std::function<DocumentItem(qsizetype)>& itemAt,
                   FileReplacer::Links links = FileReplacer::Links::Follow);
