#pragma once
// Merging two versions of a checklist item by item, from the version both
// came from. A checklist is a multiset of items (exact caption, mark): its
// order comes from the sort mode, so a line merge would see a tick, which
// moves a line, as a conflict. Here:
//
//   - Items are matched by exact caption, as many as each version holds, so
//     equal captions (from a file, or differing only in letter case) are
//     neither lost nor doubled. Within a caption, equal marks match first.
//   - Added on one side: added. Removed on one side and untouched on the
//     other: removed. Changed on one side (a tick, an untick, a rename): that
//     change. Changed on one side and removed on the other: kept, changed.
//   - The same change on both sides (ticked on both, renamed to the same
//     caption, the same caption added, the same item removed) is one change.
//   - Renames are known only from a side's own history; a file alone shows
//     a rename as a removal and an addition, and no rename is guessed from
//     similar texts. A side with a known rename A to X whose other side
//     removed A and added X made the same rename: one change.
//   - The only true conflict: one item renamed to two different captions.
//     The merged list keeps both, so nothing is lost until someone chooses.
//   - Without a base, the versions merge as if both had started empty: a
//     union that loses no item, the checked one winning where marks differ
//     (a new item is unchecked, so the tick is the change), each such item
//     noted.
#include "checklist/SortOrder.h"
#include "document/DocumentFormat.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <vector>

// An item renamed on one side since the base: `from` was its caption then,
// `to` is its caption now. A window takes these from its undo history, in
// the order they were made: A to B, then B to C, is one rename A to C.
struct CaptionRename {
    QString from;
    QString to;
};

// One side of a merge: its items, and what it knows of its own renames.
struct MergeSide {
    std::vector<DocumentLine> items;
    std::vector<CaptionRename> renames;
};

// One item renamed to two different captions. The merged list holds both
// (`ours` and `theirs`), each with its own side's mark; `merged` is the mark
// both changes give together, for keeping one of them.
struct RenameConflict {
    QString base;
    DocumentLine ours;
    DocumentLine theirs;
    bool merged = false;

    enum class Choice { KeepOurs, KeepTheirs, KeepBoth };
    // The items the choice keeps in place of the two the merged list holds.
    std::vector<DocumentLine> keep(Choice choice) const;
};

// An item one side changed and the other removed: kept, changed.
struct KeptEdit {
    DocumentLine item;
    bool editedByOurs = false; // else theirs edited it and ours had removed it
};

// What the merge did to our list: the changes that came from the other side,
// and what it could not settle alone.
struct MergeAccount {
    int added = 0;    // items ours lacked, those brought back by an edit included
    int ticked = 0;   // marks set that ours had clear
    int unticked = 0; // marks cleared that ours had set
    int removed = 0;  // items ours held that the other side removed
    int renamed = 0;  // items the other side renamed (known from its history)
    int keptOurs = 0; // items renamed two ways whose rename here was kept (settleConflicts)
    std::vector<KeptEdit> keptEdits;
    // Captions the merge leaves that the duplicate rule calls equal (equal
    // without regard to letter case), where at least one came from the
    // other side: each group as the merged list holds it.
    std::vector<QStringList> namesAlike;
    std::vector<RenameConflict> conflicts;
    // Without a base: items whose mark differed between the sides, now
    // checked (the caption, and whether ours was the side that had it checked).
    struct MarkDifference {
        QString caption;
        bool checkedInOurs = false;
    };
    std::vector<MarkDifference> markDifferences;
    // Base items both sides removed. From files alone a rename reads as a
    // removal, so these are where both sides may have renamed one item.
    QStringList removedByBoth;

    bool changesOurs() const { return added || ticked || unticked || removed || renamed; }
};

struct MergeResult {
    std::vector<DocumentLine> items;
    MergeAccount account;
};

// The three-way merge. With `order` unset the result lists the items ours
// kept in ours' order, then those only the other side brought in theirs';
// with a mode, that list sorted as the program sorts it in the mode (by
// caption, then by mark; ties keep that order).
MergeResult mergeChecklists(const std::vector<DocumentLine>& base, const MergeSide& ours, const MergeSide& theirs,
                            std::optional<SortMode> order = std::nullopt);
// The two-way union, for versions without a base in common.
MergeResult mergeWithoutBase(const MergeSide& ours, const MergeSide& theirs,
                             std::optional<SortMode> order = std::nullopt);

// A version of the list read where it lies, no caption copied: the
// captions (in a list's store, a version kept, a file as read) and the
// marks, in the version's order.
struct MergeItems {
    std::span<const QAnyStringView> captions;
    std::span<const char> checked;
    std::size_t size() const { return captions.size(); }
};
// The captions and marks of lines, for MergeItems to point into.
struct MergeItemsOf {
    explicit MergeItemsOf(const std::vector<DocumentLine>& lines);
    std::vector<QAnyStringView> captions;
    std::vector<char> checked;
    MergeItems items() const { return {captions, checked}; }
};

// The same merge as mergeChecklists (or, without a base, mergeWithoutBase)
// in `mode`'s order, for versions that stand in that order, as the program
// writes and shows them: the items all three hold alike (caption and mark,
// at the same place of the walk through them side by side) stay as ours
// has them, and only the rest goes through the rules, with every item of a
// caption the rules see or the duplicate rule calls equal to one. Items and
// account are exactly those of the full merge, also for versions in another
// order (less is then set aside).
struct MergeInPlace {
    // The whole account, and the merged items that are not ours' items left
    // as they stand, in no particular order.
    MergeResult rest;
    // The merged list in the mode's order: an entry k >= 0 is ours' item k as
    // it stands, an entry -1 - r is rest.items[r].
    std::vector<qint32> order;
    // Ours' items the rules decided (the others stand in `order`), in ours' order.
    std::vector<qint32> oursDecided;

    // The merged list as lines.
    std::vector<DocumentLine> items(const MergeItems& ours) const;
};
// What the merge in place needs of ours alone, for `mode`: worked out
// beforehand (while the other versions are still being read), the merge
// does not work it out again.
struct MergeOursAhead {
    std::vector<quint64> folded; // each caption's hash as the duplicate rule sees it
    bool inOrder = true;         // whether ours stands in the mode's order
};
MergeOursAhead lookAhead(const MergeItems& ours, SortMode mode);
// Without `base`, the two-way union (no renames then).
MergeInPlace mergeInPlace(const MergeItems* base, const MergeItems& ours, const std::vector<CaptionRename>& oursRenames,
                          const MergeItems& theirs, const std::vector<CaptionRename>& theirsRenames, SortMode mode,
                          const MergeOursAhead* ahead = nullptr);

// The merged list with every conflict of `result` settled as `choice`, in
// `mode`'s order.
std::vector<DocumentLine> settleConflicts(const MergeResult& result, RenameConflict::Choice choice, SortMode mode);
// The account of that settled merge: what the choice takes from the other
// side counted with the rest (its rename, or its caption beside ours).
MergeAccount settledAccount(const MergeAccount& account, RenameConflict::Choice choice);

// The list sorted as the program sorts it in `mode`: stable, so items that
// compare equal keep their order.
void sortChecklist(std::vector<DocumentLine>& items, SortMode mode);
// Whether `items` stand in the order `mode` shows them.
bool inOrderOf(const std::vector<DocumentLine>& items, SortMode mode);
