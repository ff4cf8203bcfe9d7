#include "document/DocumentFormat.h"

#include "storage/TextFile.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// The flag is the first character; one outside the basic plane is two
// UTF-16 units, and the caption never starts with half of it. A line of a
// flag alone has no caption and counts as unchecked, like an empty line:
// the caption then starts at the line's end.
qsizetype captionStart(const QString& line)
{
    const qsizetype flag = line.size() >= 2 && line[0].isHighSurrogate() && line[1].isLowSurrogate() ? 2 : 1;
    return line.size() > flag ? flag : line.size();
}

DocumentLine parseLine(QString&& line)
{
    DocumentLine item;
    const qsizetype start = captionStart(line);
    if (start < line.size()) {
        item.checked = line.front() == u'1';
        // In place: the line's own memory becomes the caption's.
        item.caption = std::move(line.remove(0, start));
    }
    return item;
}

} // namespace

std::vector<DocumentLine> readDocument(const QString& path)
{
    // Line by line, so the whole file is never held twice, as lines and as items.
    std::vector<DocumentLine> items;
    readLines(
        path, NulByte::EndsText, [&items](QString&& line) { items.push_back(parseLine(std::move(line))); },
        [&items] { items.clear(); });
    return items;
}

DocumentTexts readDocumentTexts(const QString& path)
{
    DocumentTexts document;
    // Room for the lines a file of this size usually holds, so that the
    // lists are not copied to ever larger places while a big file is read.
    // Their memory is made ready on another thread while the file is read.
    const qint64 size = QFileInfo(path).size();
    if (size > 0) {
        const auto expected = std::size_t(std::min<qint64>(size / 16, qint64(1) << 26));
        document.captions.reserve(expected);
        prefaultLarge(document.captions.data(), document.captions.capacity() * sizeof(CaptionStore::Text));
        document.checked.reserve(expected);
        document.texts.expect(size);
    }
    readLines(
        path, NulByte::EndsText,
        [&document](QString&& line) {
            const qsizetype start = captionStart(line);
            document.captions.push_back(document.texts.add(QStringView(line).sliced(start)));
            document.checked.push_back(start < line.size() && line.front() == u'1');
        },
        [&document] { document = {}; });
    return document;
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
