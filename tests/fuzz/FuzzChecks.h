#pragma once
// What the readers must do with any bytes at all, shared by the libFuzzer
// targets and by the test that replays their corpus. Each check gives ""
// when the reader behaved, else what went wrong.
#include "document/ChecklistMerge.h"
#include "document/DocumentFormat.h"
#include "document/ImportReader.h"
#include "core/Exceptions.h"
#include "storage/Registry.h"
#include "storage/TextFile.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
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

// Three documents in one input: the first two bytes say where the base ends
// and ours, as fractions of the rest; theirs is what follows. Each is read
// as a file would be. A version merged with itself is itself, in its order;
// the same changes on both sides are made once; the sides may swap; the
// result sorted is the unsorted result sorted as the program sorts; and
// without a base the merge is the one from an empty list.
inline std::string checkMerge(const QByteArray& data)
{
    if (data.size() < 2)
        return {};
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/tickora-fuzz-XXXXXX")
                                                                        : QDir::tempPath() + QStringLiteral("/tickora-fuzz-XXXXXX"));
    const QByteArray rest = data.mid(2);
    const qsizetype first = rest.size() * uchar(data[0]) / 256;
    const qsizetype second = (rest.size() - first) * uchar(data[1]) / 256;
    const QByteArray parts[3] = {rest.left(first), rest.mid(first, second), rest.mid(first + second)};
    std::vector<DocumentLine> lists[3];
    try {
        for (int k = 0; k < 3; ++k) {
            const QString path = dir.filePath(QStringLiteral("merge%1.tkr").arg(k));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(parts[k]) != parts[k].size())
                return "cannot write the input file";
            f.close();
            lists[k] = readDocument(path);
        }
    } catch (const Exception& e) {
        return describeException(e);
    }
    const auto multiset = [](std::vector<DocumentLine> items) {
        std::sort(items.begin(), items.end(), [](const DocumentLine& a, const DocumentLine& b) {
            return a.caption != b.caption ? a.caption < b.caption : a.checked < b.checked;
        });
        return items;
    };
    const std::vector<DocumentLine>& base = lists[0];
    const MergeSide ours{lists[1], {}}, theirs{lists[2], {}};
    for (const std::vector<DocumentLine>& list : lists)
        if (mergeChecklists(list, {list, {}}, {list, {}}).items != list)
            return "a version merged with itself changed";
    if (multiset(mergeChecklists(base, ours, ours).items) != multiset(ours.items))
        return "the same changes on both sides did not merge to them";
    const MergeResult merged = mergeChecklists(base, ours, theirs);
    if (multiset(mergeChecklists(base, theirs, ours).items) != multiset(merged.items))
        return "the merge depends on which side is ours";
    for (const SortMode mode : {SortMode::Alphabetical, SortMode::CheckedFirst}) {
        std::vector<DocumentLine> sorted = merged.items;
        sortChecklist(sorted, mode);
        if (mergeChecklists(base, ours, theirs, mode).items != sorted)
            return "the sorted merge is not the merge sorted";
    }
    const std::vector<DocumentLine> union_ = multiset(mergeWithoutBase(ours, theirs).items);
    if (union_ != multiset(mergeWithoutBase(theirs, ours).items))
        return "the merge without a base depends on which side is ours";
    if (union_ != multiset(mergeChecklists({}, ours, theirs).items))
        return "the merge without a base is not the merge from an empty list";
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
