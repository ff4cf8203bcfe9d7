#include "document/DocumentFormat.h"

#include "core/Exceptions.h"
#include "document/KeptItems.h"
#include "storage/ReadableFile.h"
#include "storage/TextFile.h"

#include <algorithm>

namespace {

// The flag is the first character, "0" or "1". A line that starts with
// anything else was written by hand without one: its whole text is the
// caption of an unchecked item, so no letter of it is lost. A line of a
// flag alone has no caption and counts as unchecked, like an empty line:
// the caption then starts at the line's end.
// A line as UTF-16 or, read as bytes, as Latin-1.
template <class Line>
qsizetype captionStart(Line line)
{
    if (line.isEmpty() || (line.front() != u'0' && line.front() != u'1'))
        return 0;
    return 1;
}

template <class Line>
bool checkedLine(Line line)
{
    return line.size() > 1 && line.front() == u'1';
}

DocumentLine parseLine(QString&& line)
{
    DocumentLine item;
    item.checked = checkedLine(QStringView(line));
    // In place: the line's own memory becomes the caption's.
    item.caption = std::move(line.remove(0, captionStart(QStringView(line))));
    return item;
}

} // namespace

std::vector<DocumentLine> readDocument(const QString& path)
{
    // Line by line, so the whole file is never held twice, as lines and as items.
    std::vector<DocumentLine> items;
    readLines(
        path, [&items](QString&& line) { items.push_back(parseLine(std::move(line))); }, kMaxDocumentBytes);
    return items;
}

namespace {

// Reads the document at `path`, telling `reserve` how many lines to expect
// and `add` of each caption, in `texts`, and its mark.
template <class Reserve, class Add>
void readCaptions(const QString& path, CaptionStore& texts, const Reserve& reserve, const Add& add)
{
    ReadableFile file;
    if (const QString why = file.open(path, kMaxDocumentBytes); !why.isEmpty())
        throw cannotOpenFile(path, why);
    // Room for the lines a file of this size usually holds, so that the
    // lists are not copied to ever larger places while a big file is read.
    const qint64 size = file.size();
    if (size > 0) {
        reserve(std::size_t(std::min<qint64>(size / 16, qint64(1) << 26)));
        texts.expect(size);
    }
    // Most lines are ASCII and go from the bytes read into the store, never a string.
    readLineTexts(
        file.device(),
        [&texts, &add](QAnyStringView line) {
            line.visit([&texts, &add](auto view) {
                using View = decltype(view);
                if constexpr (std::is_same_v<View, QLatin1StringView> || std::is_same_v<View, QStringView>)
                    add(texts.add(QAnyStringView(view.sliced(captionStart(view)))), checkedLine(view));
                else
                    Q_UNREACHABLE();
            });
        },
        1 << 20, path);
}

} // namespace

DocumentTexts readDocumentTexts(const QString& path)
{
    DocumentTexts document;
    readCaptions(
        path, document.texts,
        [&document](std::size_t expected) {
            // Its memory is made ready on another thread while the file is read.
            document.captions.reserve(expected);
            prefaultLarge(document.captions.data(), document.captions.capacity() * sizeof(CaptionStore::Text));
            document.checked.reserve(expected);
        },
        [&document](const CaptionStore::Text& caption, bool checked) {
            document.captions.push_back(caption);
            document.checked.push_back(checked);
        });
    return document;
}

void readDocumentItems(const QString& path, KeptItems& items)
{
    readCaptions(
        path, items.texts, [&items](std::size_t expected) { items.reserve(expected); },
        [&items](const CaptionStore::Text& caption, bool checked) { items.add(caption, checked); });
    items.releaseSpareRoom();
}

void writeDocument(const QString& path, qsizetype count, const std::function<DocumentItem(qsizetype)>& itemAt,
                   FileReplacer::Links links)
{
    static const QString flags[2] = {QStringLiteral("0"), QStringLiteral("1")};
    TextFileWriter writer(path, links);
    for (qsizetype i = 0; i < count; ++i) {
        const DocumentItem item = itemAt(i);
        writer.writeLine(flags[item.checked], item.caption);
    }
    writer.commit();
}

void writeDocument(const QString& path, const std::vector<DocumentLine>& items)
{
    writeDocument(path, qsizetype(items.size()), [&items](qsizetype i) {
        return DocumentItem{items[std::size_t(i)].caption, items[std::size_t(i)].checked};
    });
}
