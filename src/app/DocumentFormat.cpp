#include "DocumentFormat.h"

#include "TextFile.h"

std::vector<DocumentLine> parseDocument(const QStringList& lines)
{
    std::vector<DocumentLine> items;
    items.reserve(lines.size());
    for (const QString& line : lines) {
        DocumentLine item;
        // A lone "1" has no caption and counts as unchecked, like an empty line.
        if (line.size() >= 2) {
            item.checked = line.front() == u'1';
            item.caption = line.mid(1);
        }
        items.push_back(std::move(item));
    }
    return items;
}

QStringList formatDocument(const std::vector<DocumentLine>& items)
{
    QStringList lines;
    lines.reserve(qsizetype(items.size()));
    for (const DocumentLine& item : items)
        lines.append(QChar(item.checked ? u'1' : u'0') + item.caption);
    return lines;
}

std::vector<DocumentLine> readDocument(const QString& path)
{
    return parseDocument(readLines(path, NulByte::EndsText));
}

void writeDocument(const QString& path, qsizetype count, const std::function<DocumentItem(qsizetype)>& itemAt)
{
    static const QString flags[2] = {QStringLiteral("0"), QStringLiteral("1")};
    TextFileWriter writer(path);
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
