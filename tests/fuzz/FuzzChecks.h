#pragma once
// What the readers must do with any bytes at all, shared by the libFuzzer
// targets and by the test that replays their corpus. Each check gives ""
// when the reader behaved, else what went wrong.
#include "document/DocumentFormat.h"
#include "document/ImportReader.h"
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

// The first byte picks the piece size and whether a NUL ends the text; the
// lines read from the rest in pieces must be the lines of the text decoded whole.
inline std::string checkLineReader(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    const auto control = uchar(data[0]);
    const NulByte nul = control & 0x80 ? NulByte::EndsText : NulByte::Keep;
    const qsizetype chunk = 4 + (control & 0x3F);
    QByteArray bytes = data.mid(1);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QStringList lines;
    try {
        lines = readLines(device, nul, chunk);
    } catch (const Exception& e) {
        return describeException(e);
    }
    QByteArray text = bytes;
    if (nul == NulByte::EndsText && text.contains('\0'))
        text.truncate(text.indexOf('\0'));
    if (lines != splitLines(decodeText(text)))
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
    ImportResult streamed;
    try {
        streamed = readImport(device, chunk);
    } catch (const Exception& e) {
        return describeException(e);
    }
    QByteArray text = bytes;
    if (text.contains('\0'))
        text.truncate(text.indexOf('\0'));
    const ImportResult whole = cleanUpImport(splitLines(decodeText(text)));
    if (streamed.outcome != whole.outcome || streamed.line != whole.line || streamed.items != whole.items)
        return "imported in pieces of " + std::to_string(chunk) + " bytes, the outcome differs from the lines read whole";
    return {};
}

// A document read from a file is written and read back unchanged.
inline std::string checkDocumentReader(const QByteArray& data)
{
    // In memory where there is a tmpfs for it: a save ends with a sync to disk.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/tickora-fuzz-XXXXXX")
                                                                        : QDir::tempPath() + QStringLiteral("/tickora-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("fuzz.tkr"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
            return "cannot write the input file";
    }
    try {
        const std::vector<DocumentLine> items = readDocument(path);
        writeDocument(path, items);
        if (readDocument(path) != items)
            return "the document changed on writing and reading it back";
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
