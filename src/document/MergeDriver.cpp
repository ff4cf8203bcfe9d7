/*
 * Merges three checklist files into the one at `ours` and reports what the merge kept that a user
 * may want to check. All three are read before anything is written. The order of their items picks
 * the sort mode, and the merge gives back the items to write and an account, which becomes lines
 * for standard error. An Exception raised on the way becomes exit code 2 with its message.
 */
#include "document/MergeDriver.h"

#include "core/Exceptions.h"
#include "document/ChecklistMerge.h"

#include <QFileInfo>

namespace {

// Read as the window reads a document: a NUL byte is a character of its
// caption like any other, and is written back as it was.
std::vector<DocumentLine> readChecklist(const QString& path) { return readDocument(path); }

QString quoted(const QString& caption) { return u'"' + caption + u'"'; }

constexpr int kMaxNotes = 20; // of each kind: a big merge says how many more

QString notesOf(const MergeAccount& account)
{
    QStringList notes;
    // `note` is called for the shown entries only, so texts past the cap are never built. With 23
    // entries it adds 20 notes and then "... and 3 more like it".
    const auto capped = [&notes](qsizetype count, const auto& note) {
        for (qsizetype k = 0; k < std::min<qsizetype>(count, kMaxNotes); ++k)
            notes << note(k);
        if (count > kMaxNotes)
            notes << QStringLiteral("... and %1 more like it").arg(count - kMaxNotes);
    };
    capped(qsizetype(account.conflicts.size()), [&](qsizetype k) {
        const RenameConflict& c = account.conflicts[std::size_t(k)];
        // The captions go into one arg() call, which fills the places in a single pass: a caption
        // that itself holds "%2" is not filled in again, as it would be with chained calls.
        return QStringLiteral("%1 was renamed to %2 here and to %3 there: both are kept")
            .arg(quoted(c.base), quoted(c.ours.caption), quoted(c.theirs.caption));
    });
    // Only where the other side brought items in can a removal have been a rename.
    capped(account.added > 0 ? account.removedByBoth.size() : 0, [&](qsizetype k) {
        return QStringLiteral("%1 was removed on both sides; where each side renamed it, both new captions are kept")
            .arg(quoted(account.removedByBoth[k]));
    });
    capped(qsizetype(account.keptEdits.size()), [&](qsizetype k) {
        const KeptEdit& e = account.keptEdits[std::size_t(k)];
        return QStringLiteral("%1 was changed %2 and removed %3: it is kept, changed")
            .arg(quoted(e.item.caption), e.editedByOurs ? QStringLiteral("here") : QStringLiteral("there"),
                 e.editedByOurs ? QStringLiteral("there") : QStringLiteral("here"));
    });
    capped(qsizetype(account.namesAlike.size()), [&](qsizetype k) {
        QStringList captions;
        for (const QString& c : account.namesAlike[std::size_t(k)])
            captions << quoted(c);
        return QStringLiteral("the merged list holds items of one name: %1").arg(captions.join(QStringLiteral(", ")));
    });
    capped(qsizetype(account.markDifferences.size()), [&](qsizetype k) {
        return QStringLiteral("%1 is checked on one side only, with no base to tell which changed: it is kept checked")
            .arg(quoted(account.markDifferences[std::size_t(k)].caption));
    });
    QString text;
    for (const QString& note : notes)
        text += QStringLiteral("tickora --merge: ") + note + u'\n';
    return text;
}

} // namespace

std::optional<SortMode> sortModeOfFiles(const std::vector<DocumentLine>& base, const std::vector<DocumentLine>& ours,
                                        const std::vector<DocumentLine>& theirs)
{
    static constexpr SortMode kModes[] = {SortMode::Alphabetical, SortMode::CheckedFirst, SortMode::UncheckedFirst};
    // Bit k of the result stands for kModes[k]; a list may stand in several orders at once, hence
    // a set and not a single mode.
    const auto modesOf = [](const std::vector<DocumentLine>& items) {
        unsigned set = 0;
        for (unsigned k = 0; k < 3; ++k)
            if (inOrderOf(items, kModes[k]))
                set |= 1u << k;
        return set;
    };
    const unsigned o = modesOf(ours), t = modesOf(theirs);
    // Ours 0b011 and theirs 0b010 share 0b010, which is chosen; with theirs 0b100 nothing is
    // shared and ours' 0b011 stays. When ours is 0 the result is 0, whatever theirs is.
    unsigned chosen = o & t ? o & t : o;
    // The base only narrows the choice: where it has no mode in common with `chosen`, the choice
    // stands.
    if (const unsigned b = chosen & modesOf(base))
        chosen = b;
    // The lowest bit left wins, so the order of kModes is the order of preference.
    for (unsigned k = 0; k < 3; ++k)
        if (chosen & (1u << k))
            return kModes[k];
    return std::nullopt;
}

MergeDriverResult runMergeDriver(const QString& base, const QString& ours, const QString& theirs)
{
    try {
        const std::vector<DocumentLine> baseItems = readChecklist(base);
        MergeSide oursSide{readChecklist(ours), {}};
        MergeSide theirsSide{readChecklist(theirs), {}};
        const std::optional<SortMode> mode = sortModeOfFiles(baseItems, oursSide.items, theirsSide.items);
        // git gives an empty base when both branches added the file.
        const MergeResult merged = QFileInfo(base).size() == 0 ? mergeWithoutBase(oursSide, theirsSide, mode)
                                                               : mergeChecklists(baseItems, oursSide, theirsSide, mode);
        // The write comes after every read and the merge itself, so a failure in those leaves
        // `ours` untouched.
        writeDocument(ours, merged.items);
        return MergeDriverResult{0, notesOf(merged.account)};
    } catch (const Exception& e) {
        return MergeDriverResult{2, QStringLiteral("tickora --merge: ") + e.Message() + u'\n'};
    }
}
