#pragma once
// The checklist document (.tkr): one line per item, the flag character
// "1" (checked) or "0" (unchecked) directly followed by the caption, every
// line ending with CR LF. Reading accepts more than writing produces: any
// line end, no final line end, a NUL byte ending the text, and lines
// without a proper flag.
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

// Reads the document at `path` (EFOpenError when it cannot be read). Each
// line gives one item: the caption is the line without its first character,
// checked exactly when that character is '1'. An empty or one-character line
// (even "1") gives an unchecked item with an empty caption.
std::vector<DocumentLine> readDocument(const QString& path);
// The same, the captions packed into a store: a large document takes little
// more memory than its file.
struct DocumentTexts {
    CaptionStore texts;
    std::vector<CaptionStore::Text, LargeAllocator<CaptionStore::Text>> captions; // in `texts`
    std::vector<bool> checked;
};
DocumentTexts readDocumentTexts(const QString& path);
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
