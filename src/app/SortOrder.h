#pragma once
// The order the checklist is shown in.
#include <QString>

enum class SortMode { Alphabetical, UncheckedFirst, CheckedFirst };

// Compares captions character by character, a to z counting as A to Z and
// every other character as its own code; the end of a caption counts as 0,
// so a prefix sorts first. Negative: `a` goes first.
int compareCaptions(const QString& a, const QString& b);

// The comparison of the list: alphabetical while presorting or in
// alphabetical mode, otherwise by check state only (the stable sort keeps
// each group in the order it had).
int compareItems(SortMode mode, bool presorting, const QString& captionA, bool checkedA,
                 const QString& captionB, bool checkedB);

// A prefix of compareItems for fast sorting: when two items' keys differ,
// the words compare as compareItems does. Equal keys say nothing, unless
// both are exact: then the items compare as equal.
struct SortKey {
    quint64 k[4] = {0, 0, 0, 0};
    bool exact = false;
};
SortKey sortKey(SortMode mode, bool presorting, const QString& caption, bool checked);
// The part of sortKey that depends on the caption only (alphabetical order).
SortKey captionSortKey(const QString& caption);
// sortKey from a caption's key computed before.
SortKey sortKey(SortMode mode, bool presorting, const SortKey& captionKey, bool checked);
