#pragma once
// The order the checklist is shown in.
#include <QAnyStringView>
#include <QString>

enum class SortMode { Alphabetical, UncheckedFirst, CheckedFirst };

// Compares captions character by character, a to z counting as A to Z and
// every other character as its own code; the end of a caption counts as 0,
// so a prefix sorts first. Negative: `a` goes first.
int compareCaptions(QAnyStringView a, QAnyStringView b);

// The comparison of the list: alphabetical while presorting or in
// alphabetical mode, otherwise by check state only (the stable sort keeps
// each group in the order it had).
int compareItems(SortMode mode, bool presorting, QAnyStringView captionA, bool checkedA, QAnyStringView captionB,
                 bool checkedB);

// A prefix of compareItems for fast sorting, eight bytes at a time: word 0
// holds the first eight, word 1 the next eight, and so on up to
// kSortKeyWords words. Two items compare as the first words in which their
// keys differ. Equal words say nothing more, unless both are exact: then
// the items compare as equal.
constexpr int kSortKeyWords = 4;
struct SortKey {
    quint64 bits = 0;
    bool exact = false;
};
SortKey sortKey(SortMode mode, bool presorting, QAnyStringView caption, bool checked, int word = 0);
// The part of sortKey that depends on the caption only (alphabetical order).
SortKey captionSortKey(QAnyStringView caption, int word = 0);
// sortKey's word `word` from the caption's word `word` computed before.
SortKey sortKey(SortMode mode, bool presorting, const SortKey& captionKey, bool checked, int word = 0);
