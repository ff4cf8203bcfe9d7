#include "DocumentFormat.h"

#include "TextFile.h"

std::vector<DocumentLine> parseDocument(const QStringList& lines)
{
    std::vector<DocumentLine> items;
    items.reserve(lines.size());
    for (const QString& line : lines) {
        DocumentLine item;
        // The flag is the first character; one outside the basic plane is two
        // UTF-16 units, and the caption never starts with half of it.
        const qsizetype flag = line.size() >= 2 && line[0].isHighSurrogate() && line[1].isLowSurrogate() ? 2 : 1;
        // A lone "1" has no caption and counts as unchecked, like an empty line.
        if (line.size() > flag) {
            item.checked = line.front() == u'1';
            item.caption = line.mid(flag);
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
