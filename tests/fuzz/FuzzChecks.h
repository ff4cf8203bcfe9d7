#pragma once
// What the readers must do with any bytes at all, shared by the libFuzzer
// targets and by the test that replays their corpus. Each check gives ""
// when the reader behaved, else what went wrong.
#include "document/DocumentFormat.h"
#include "document/ImportCleanup.h"
#include "core/Exceptions.h"
#include "storage/Registry.h"
#include "storage/TextFile.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <string>

namespace fuzzchecks {

inline std::string describeException(const Exception& e)
{
    return "raised " + e.ClassName().toStdString() + ": " + e.Message().toStdString();
}

inline QByteArray readBytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The first byte picks the piece size; the lines read from the rest in
// pieces must be the lines of the text decoded whole, or both refused.
inline std::string checkLineReader(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    const qsizetype chunk = 4 + (uchar(data[0]) & 0x3F);
    QByteArray bytes = data.mid(1);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const std::optional<QString> text = decodeText(bytes);
    QStringList lines;
    try {
        lines = readLines(device, chunk);
    } catch (const EFOpenError& e) {
        return text ? describeException(e) : std::string();
    }
    if (!text)
        return "read in pieces of " + std::to_string(chunk) + " bytes, a text refused whole is read";
    if (lines != splitLines(*text))
        return "read in pieces of " + std::to_string(chunk) + " bytes, the lines differ from the text read whole";
    return {};
}

// An import read line by line in pieces, stopping early where it can, has the
// outcome of the clean-up of all the lines read whole.
inline std::string checkImportReader(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    const qsizetype chunk = 4 + (uchar(data[0]) & 0x3F);
    QByteArray bytes = data.mid(1);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const std::optional<QString> text = decodeText(bytes);
    ImportResult streamed;
    try {
        streamed = readImport(device, chunk);
    } catch (const EFOpenError& e) {
        return text ? describeException(e) : std::string();
    }
    if (!text)
        return "imported in pieces of " + std::to_string(chunk) + " bytes, a text refused whole is imported";
    const ImportResult whole = cleanUpImport(splitLines(*text));
    if (streamed.outcome != whole.outcome || streamed.line != whole.line || streamed.items != whole.items)
        return "imported in pieces of " + std::to_string(chunk) + " bytes, the outcome differs from the lines read whole";
    return {};
}

// In memory where there is a tmpfs for it: a save ends with a sync to disk.
inline QString fuzzFile(const QString& name)
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/tickora-fuzz-XXXXXX")
                                                                        : QDir::tempPath() + QStringLiteral("/tickora-fuzz-XXXXXX"));
    return dir.filePath(name);
}

inline bool putFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

inline std::vector<DocumentLine> linesOf(const DocumentTexts& document)
{
    std::vector<DocumentLine> items;
    for (std::size_t i = 0; i < document.captions.size(); ++i)
        items.push_back({document.captions[i].view().toString(), bool(document.checked[i])});
    return items;
}

// A document read as the program opens documents and recovery files
// (readDocumentTexts) holds the items the line reader gives, and what it
// writes back reads as the same items and writes the same bytes again. A
// refusal is only ever of a text that is refused whole.
inline std::string checkDocumentReader(const QByteArray& data)
{
    const QString path = fuzzFile(QStringLiteral("fuzz.tkr"));
    if (!putFile(path, data))
        return "cannot write the input file";
    const std::optional<QString> text = decodeText(data);
    std::vector<DocumentLine> items;
    try {
        items = linesOf(readDocumentTexts(path));
    } catch (const EFOpenError& e) {
        return text ? describeException(e) : std::string();
    }
    if (!text)
        return "a text refused whole is read";
    if (items != readDocument(path))
        return "the two readers give different items";
    if (items.size() != std::size_t(splitLines(*text).size()))
        return "not one item for each line";
    try {
        writeDocument(path, items);
        const QByteArray written = readBytesOf(path);
        const std::vector<DocumentLine> again = linesOf(readDocumentTexts(path));
        if (again != items)
            return "the document changed on writing and reading it back";
        writeDocument(path, again);
        if (readBytesOf(path) != written)
            return "the document's bytes changed on a second save";
    } catch (const Exception& e) {
        return describeException(e);
    }
    return {};
}

// Hive text either is refused with a reason, or gives a tree whose text reads
// back to the same tree (the same text again).
inline std::string checkHiveParser(const QByteArray& data)
{
    const RegParseResult first = parseRegistryText(data);
    if (!first.root)
        return first.error.isEmpty() ? "refused without a reason" : std::string();
    const QByteArray text = registryText(*first.root);
    const RegParseResult second = parseRegistryText(text);
    if (!second.root)
        return "its own text is refused: " + second.error.toStdString();
    if (registryText(*second.root) != text)
        return "the text changed on reading it back";
    return {};
}

} // namespace fuzzchecks
