#pragma once
// What the readers must do with any bytes at all, shared by the libFuzzer
// targets and by the test that replays their corpus. Each check gives ""
// when the reader behaved, else what went wrong.
#include "core/Exceptions.h"
#include "desktop/CommandLine.h"
#include "document/ChecklistMerge.h"
#include "document/DocumentFormat.h"
#include "document/ImportReader.h"
#include "document/Recovery.h"
#include "document/RecoveryFormat.h"
#include "interchange/TaskLines.h"
#include "settings/ListFont.h"
#include "storage/LogFont.h"
#include "storage/Registry.h"
#include "storage/RegistryText.h"
#include "storage/TextBytes.h"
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
        return "imported in pieces of " + std::to_string(chunk)
             + " bytes, the outcome differs from the lines read whole";
    return {};
}

// In memory where there is a tmpfs for it: a save ends with a sync to disk.
inline QString fuzzFile(const QString& name)
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tickora-fuzz-XXXXXX")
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
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tickora-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tickora-fuzz-XXXXXX"));
    const QByteArray rest = data.mid(2);
    const qsizetype first = rest.size() * uchar(data[0]) / 256;
    const qsizetype second = (rest.size() - first) * uchar(data[1]) / 256;
    const QByteArray parts[3] = {rest.left(first), rest.mid(first, second), rest.mid(first + second)};
    std::vector<DocumentLine> lists[3];
    for (int k = 0; k < 3; ++k) {
        const QString path = dir.filePath(QStringLiteral("merge%1.tkr").arg(k));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(parts[k]) != parts[k].size())
            return "cannot write the input file";
        f.close();
        try {
            lists[k] = readDocument(path);
        } catch (const EFOpenError& e) {
            // A text the reader refuses whole is nothing to merge.
            if (!decodeText(parts[k]))
                return {};
            return describeException(e);
        } catch (const Exception& e) {
            return describeException(e);
        }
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
    // The merge in place gives what the full merge gives, the sides as read
    // (in no particular order) and in the mode's order.
    const auto sameAccount = [](const MergeAccount& a, const MergeAccount& b) {
        return a.added == b.added && a.ticked == b.ticked && a.unticked == b.unticked && a.removed == b.removed
            && a.renamed == b.renamed && a.keptEdits.size() == b.keptEdits.size() && a.namesAlike == b.namesAlike
            && a.conflicts.size() == b.conflicts.size() && a.markDifferences.size() == b.markDifferences.size()
            && a.removedByBoth == b.removedByBoth;
    };
    for (const SortMode mode : {SortMode::Alphabetical, SortMode::CheckedFirst}) {
        for (const bool sorted : {false, true}) {
            std::vector<DocumentLine> sides[3] = {lists[0], lists[1], lists[2]};
            if (sorted)
                for (std::vector<DocumentLine>& side : sides)
                    sortChecklist(side, mode);
            const MergeItemsOf b(sides[0]), o(sides[1]), t(sides[2]);
            const MergeItems baseItems = b.items();
            const MergeSide oursSide{sides[1], {}}, theirsSide{sides[2], {}};
            const MergeResult full = mergeChecklists(sides[0], oursSide, theirsSide, mode);
            const MergeInPlace fast = mergeInPlace(&baseItems, o.items(), {}, t.items(), {}, mode);
            if (fast.items(o.items()) != full.items || !sameAccount(fast.rest.account, full.account))
                return "the merge in place differs from the full merge";
            const MergeResult fullUnion = mergeWithoutBase(oursSide, theirsSide, mode);
            const MergeInPlace fastUnion = mergeInPlace(nullptr, o.items(), {}, t.items(), {}, mode);
            if (fastUnion.items(o.items()) != fullUnion.items
                || !sameAccount(fastUnion.rest.account, fullUnion.account))
                return "the merge in place without a base differs from the full merge";
        }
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

// The arguments, separated by NUL bytes: the parser ends in an action, and
// the document it names is one of the arguments, as given or trimmed.
inline std::string checkCommandLine(const QByteArray& data)
{
    QStringList arguments;
    for (const QByteArray& part : data.split('\0'))
        arguments << QString::fromUtf8(part);
    if (data.isEmpty())
        arguments.clear();
    const CommandLine command = parseCommandLine(arguments);
    if (command.action == CommandLine::Action::Error)
        return command.text.isEmpty() || !command.document.isEmpty() ? "an error without its text" : std::string();
    if ((command.action == CommandLine::Action::Help || command.action == CommandLine::Action::Version)
        && command.text.isEmpty())
        return "help or version without a text";
    if (command.action == CommandLine::Action::Script && !arguments.contains(command.script.file))
        return "the file of a command for scripts is none of the arguments";
    if (command.document.isEmpty())
        return {};
    for (const QString& argument : arguments) {
        if (argument == command.document || argument.contains(command.document))
            return {};
    }
    return "the document is none of the arguments";
}

// Pasted or dropped text: every item read holds one line and a caption of
// more than blanks, and a Markdown task line written for it reads back as
// the same item.
inline std::string checkTaskLines(const QByteArray& data)
{
    const QString text = QString::fromUtf8(data);
    for (const TaskLine& task : readTaskText(text)) {
        if (task.caption.contains(u'\n') || task.caption.contains(u'\r'))
            return "a caption holds a line end";
        if (task.caption.trimmed().isEmpty())
            return "an item of blanks alone";
        const std::optional<TaskLine> back = readTaskLine(taskLine(TaskFormat::Markdown, task.caption, task.checked));
        if (!back || *back != task)
            return "a Markdown task line does not read back as its item";
    }
    return {};
}

// A ".path" file: a key read from it is exactly its bytes, and a key written
// by the program reads back.
inline std::string checkRecoveryKey(const QByteArray& data)
{
    const std::optional<QString> key = recoveryKeyFromBytes(data);
    if (key && key->toUtf8() != data)
        return "the key read is not the file's bytes";
    if (!key && isValidUtf8(data) && !data.contains('\0') && data.size() <= 1024)
        return "a key the program could have written is refused";
    if (key) {
        const QString path = fuzzFile(QStringLiteral("key.path"));
        if (!putFile(path, data))
            return "cannot write the input file";
        if (readRecoveryKey(path) != key)
            return "the file reads otherwise than its bytes";
    }
    return {};
}

// A recovery file from any bytes: read, it gives no more items than it says
// it was written with, and what it gives back (all of an intact one, the
// stretches still sealed of a damaged one) is written and read again
// unchanged and intact.
inline std::string checkRecoveryFile(const QByteArray& data)
{
    const QString path = fuzzFile(QStringLiteral("recovery.tkr"));
    if (!putFile(path, data))
        return "cannot write the input file";
    RecoveryContents contents;
    try {
        contents = readRecoveryFile(path);
    } catch (const EFOpenError& e) {
        // Only a file in the old format (a document) may be refused: as a document.
        return !data.isEmpty() && (data[0] == '0' || data[0] == '1') ? std::string() : describeException(e);
    }
    const std::vector<DocumentLine> items = linesOf(contents.items);
    if (qsizetype(items.size()) > contents.total)
        return "more items read than the file says it holds";
    if (!contents.damaged && contents.total != qsizetype(items.size()))
        return "an intact file gives fewer items than it holds";
    if (data.isEmpty() && !contents.damaged)
        return "an empty file is taken for a recovery file";
    try {
        writeRecoveryFile(path, contents.items);
        const RecoveryContents again = readRecoveryFile(path);
        if (again.damaged || linesOf(again.items) != items)
            return "the items changed on writing and reading them back";
    } catch (const Exception& e) {
        return describeException(e);
    }
    return {};
}

// The list font record from any bytes: the bytes given are the record's
// first bytes, the face name is read from its field alone, and the font made from the
// record gives the record back (a record without a height takes the
// font's).
inline std::string checkFontRecord(const QByteArray& data)
{
    const QByteArray bytes = data.left(LogFont::kSize);
    const LogFont record = LogFont::fromBytes(bytes);
    if (record.toBytes().left(bytes.size()) != bytes)
        return "the record does not begin with the bytes it was made of";
    if (record.faceName().size() > LogFont::kFaceSize)
        return "a face name read beyond its field";
    const QFont font = record.toQFont(96);
    LogFont back = LogFont::fromQFont(font, 96, record);
    if (record.lfHeight == 0)
        back.lfHeight = 0;
    if (!(back == record))
        return "the font made from the record does not give the record back";
    return {};
}

// Settings text as the program reads it at start: the values of the main
// window's controls, its placement, the recent files and the list font.
// Only the design's own refusal may come of it.
inline std::string checkSettingsValues(const QByteArray& data)
{
    const QString path = fuzzFile(QStringLiteral("registry.reg"));
    if (!putFile(path, data))
        return "cannot write the input file";
    const QString product = QStringLiteral("Software\\Quarvel Works\\Tickora_Manager");
    Hive::setDiagnosticSink([](const QString&) {});
    auto hive = std::make_shared<Hive>(path);
    hive->setLockTimeout(0);
    Registry reg(hive);
    reg.Open(product);
    const auto readable = [](const std::function<void()>& read) -> std::string {
        try {
            read();
        } catch (const ERegistryException& e) {
            if (!e.Message().startsWith(QStringLiteral("Invalid data type for '")))
                return describeException(e);
        } catch (const Exception& e) {
            return describeException(e);
        }
        return {};
    };
    std::string failure;
    const auto check = [&](const std::function<void()>& read) {
        if (failure.empty())
            failure = readable(read);
    };
    for (const char* name : {"_Top", "_Left", "_Height", "_Width"})
        check([&] { reg.ReadInteger(QStringLiteral("Form1"), QString::fromLatin1(name), 7); });
    check([&] { reg.ReadString(QStringLiteral("Form1"), QStringLiteral("ssImportDir"), QString()); });
    check([&] { reg.ReadInteger(QStringLiteral("Form1.Dock971.Toolbar971"), QStringLiteral("chkStayOnTop"), 0); });
    check([&] {
        Registry recent(hive);
        if (recent.OpenKey(QStringLiteral("\\") + product + QStringLiteral("\\Form1_MRU"), false)) {
            for (int i = 0; i < 5; ++i)
                recent.ReadStringValue(QStringLiteral("F%1").arg(i));
        }
    });
    if (!failure.empty())
        return failure;
    Registry fontReader(hive);
    if (const std::optional<LogFont> font = readListFont(fontReader, product, LogFont{}))
        return checkFontRecord(font->toBytes());
    return {};
}

} // namespace fuzzchecks
