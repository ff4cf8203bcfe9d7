#include "scripting/ScriptOnFile.h"

#include "core/Exceptions.h"
#include "document/DocumentFormat.h"
#include "interchange/TaskFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <memory>
#include <numeric>

namespace {

// How long a command waits for another one on the same file.
constexpr int kLockWaitMs = 10000;

using Items = DocumentTexts;

QAnyStringView captionOf(const Items& items, qsizetype i) { return items.captions[std::size_t(i)].view(); }
bool checkedOf(const Items& items, qsizetype i) { return items.checked[std::size_t(i)]; }

// The order a mode shows: by the mode, then by caption.
int compareInMode(SortMode mode, QAnyStringView a, bool aChecked, QAnyStringView b, bool bChecked)
{
    const int c = compareItems(mode, false, a, aChecked, b, bChecked);
    return c != 0 ? c : compareItems(mode, true, a, aChecked, b, bChecked);
}

// The mode whose order the file stands in, alphabetical first (the mode the
// program starts in).
std::optional<SortMode> modeOf(const Items& items)
{
    const qsizetype n = qsizetype(items.captions.size());
    for (SortMode mode : {SortMode::Alphabetical, SortMode::CheckedFirst, SortMode::UncheckedFirst}) {
        bool inOrder = true;
        for (qsizetype i = 1; i < n && inOrder; ++i)
            inOrder = compareInMode(mode, captionOf(items, i - 1), checkedOf(items, i - 1), captionOf(items, i),
                                    checkedOf(items, i))
                   <= 0;
        if (inOrder)
            return mode;
    }
    return std::nullopt;
}

// Where the mode's order puts a new item among `items` without the one at
// `skip`: after its equals. The end when the file is in no order.
qsizetype placeOf(const Items& items, std::optional<SortMode> mode, qsizetype skip, QAnyStringView caption,
                  bool checked)
{
    const qsizetype n = qsizetype(items.captions.size());
    if (!mode)
        return n - (skip >= 0 ? 1 : 0);
    // The first of the remaining items that goes after the new one; an index
    // among the remaining items.
    qsizetype low = 0, high = n - (skip >= 0 ? 1 : 0);
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        const qsizetype at = skip >= 0 && mid >= skip ? mid + 1 : mid;
        if (compareInMode(*mode, captionOf(items, at), checkedOf(items, at), caption, checked) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// The file as written: the items without the one at `removed` (if any),
// with `added` (if any) at `at` among the rest.
struct Rewrite {
    qsizetype removed = -1;
    std::optional<DocumentItem> added;
    qsizetype at = 0;
};

void write(const QString& path, const Items& items, const Rewrite& change)
{
    const qsizetype n = qsizetype(items.captions.size());
    const qsizetype count = n - (change.removed >= 0 ? 1 : 0) + (change.added ? 1 : 0);
    writeDocument(path, count, [&](qsizetype i) {
        if (change.added) {
            if (i == change.at)
                return *change.added;
            if (i > change.at)
                --i;
        }
        if (change.removed >= 0 && i >= change.removed)
            ++i;
        return DocumentItem{captionOf(items, i), checkedOf(items, i)};
    });
}

QString quoted(const QString& caption) { return u'"' + caption + u'"'; }

// The items as the program shows the file.
std::vector<qsizetype> shownOrder(const Items& items)
{
    std::vector<qsizetype> order(items.captions.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    if (!modeOf(items)) {
        std::stable_sort(order.begin(), order.end(), [&items](qsizetype a, qsizetype b) {
            return compareInMode(SortMode::Alphabetical, captionOf(items, a), false, captionOf(items, b), false) < 0;
        });
    }
    return order;
}

ScriptOutcome run(const ScriptCommand& command)
{
    using Kind = ScriptCommand::Kind;
    const QString& path = command.file;
    const QFileInfo info(path);
    // A command that changes the list may make it; the others need it.
    Items items;
    if (info.exists() || !command.changes() || command.kind != Kind::Add)
        items = readDocumentTexts(path);
    const qsizetype n = qsizetype(items.captions.size());
    const auto captionAt = [&items](qsizetype i) { return captionOf(items, i); };

    switch (command.kind) {
    case Kind::List:
    case Kind::Export: {
        QString out;
        for (const qsizetype i : shownOrder(items)) {
            out += command.kind == Kind::List
                     ? listedLine(captionOf(items, i), checkedOf(items, i))
                     : taskLine(command.format, captionOf(items, i).toString(), checkedOf(items, i));
            out += u'\n';
        }
        return ScriptOutcome{0, out, {}};
    }
    case Kind::Add: {
        for (qsizetype i = 0; i < n; ++i) {
            const QAnyStringView caption = captionOf(items, i);
            if (caption.size() == command.text.size()
                && QAnyStringView::compare(caption, command.text, Qt::CaseInsensitive) == 0)
                return scriptFailure(command,
                                     QCoreApplication::translate("Script", "an item called %1 is already in %2")
                                         .arg(quoted(caption.toString()), path));
        }
        const std::optional<SortMode> mode = modeOf(items);
        Rewrite change;
        change.added = DocumentItem{command.text, false};
        change.at = placeOf(items, mode, -1, command.text, false);
        write(path, items, change);
        return {};
    }
    case Kind::Tick:
    case Kind::Untick:
    case Kind::Remove:
        break;
    }
    const qsizetype found = findScriptItem(command.text, n, captionAt);
    if (found < 0)
        return scriptFailure(command, QCoreApplication::translate("Script", "no item called %1 in %2")
                                          .arg(quoted(command.text), path));
    Rewrite change;
    change.removed = found;
    if (command.kind != Kind::Remove) {
        const bool checked = command.kind == Kind::Tick;
        if (checkedOf(items, found) == checked)
            return {}; // as asked already: nothing to write
        const std::optional<SortMode> mode = modeOf(items);
        change.added = DocumentItem{captionOf(items, found), checked};
        // A file in no order keeps the item where it was.
        change.at = mode ? placeOf(items, mode, found, change.added->caption, checked) : found;
    }
    write(path, items, change);
    return {};
}

} // namespace

QString scriptLockPath(const QString& path)
{
    const QFileInfo info(path);
    const QString beside = info.absoluteDir().filePath(u'.' + info.fileName() + QStringLiteral(".lock"));
    if (QFileInfo(info.absolutePath()).isWritable())
        return beside;
    // A folder that takes no new file: the lock goes among the user's own
    // files, named for the list.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                         + QStringLiteral("/Tickora");
    QDir().mkpath(folder);
    const QByteArray id = QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return folder + u'/' + QString::fromLatin1(id) + QStringLiteral(".lock");
}

ScriptOutcome runScriptOnFile(const ScriptCommand& command)
{
    if (std::optional<ScriptOutcome> refused = refusedScript(command))
        return *refused;
    try {
        std::unique_ptr<QLockFile> lock;
        if (command.changes()) {
            lock = std::make_unique<QLockFile>(scriptLockPath(command.file));
            if (!lock->tryLock(kLockWaitMs)) {
                return scriptFailure(command,
                                     lock->error() == QLockFile::LockFailedError
                                         ? QCoreApplication::
                                               translate("Script", "%1 is busy: another command on it has not ended")
                                                   .arg(command.file)
                                         : QCoreApplication::translate("Script", "cannot lock %1").arg(command.file));
            }
        }
        return run(command);
    } catch (const Exception& e) {
        return scriptFailure(command, e.Message());
    }
}
