#pragma once
// The merge driver git runs for checklists (`tickora --merge %O %A %B`):
// the merge of ours and theirs from their base, written to ours, with no
// window and no display. git's contract: exit 0 and the merged file at OURS
// means merged; anything else leaves the merge unresolved, with OURS as it
// was. From files alone a rename reads as a removal and an addition, so no
// item is ever renamed two ways: a merge of files has no conflict.
//
// The file keeps no sort mode; the program writes its list in the order
// shown, so the order of the files tells the mode, and the merged list is
// written in it. Where neither side's order is one of the modes (a file
// made by hand), ours' order is kept and what theirs added follows it.
#include "checklist/SortOrder.h"
#include "document/DocumentFormat.h"

#include <QString>
#include <optional>

struct MergeDriverResult {
    int exitCode = 0;
    // What standard error should say: the reason of a failure, or what the
    // merge kept that the user may want to look at. Empty when nothing.
    QString message;
};

// Merges the checklists at the three paths and writes the result to `ours`.
// A file that is not a checklist (it cannot be read as the window reads a
// document) fails the merge, and so does a failed write; OURS is then left
// byte for byte as it was. A NUL byte is a character of a caption, read and
// written back as the window does.
MergeDriverResult runMergeDriver(const QString& base, const QString& ours, const QString& theirs);

// The mode whose order the files stand in: one both sides (and the base,
// where that settles it) are in, alphabetical first, the mode the program
// starts in; otherwise one of ours'; nothing when ours is in none.
std::optional<SortMode> sortModeOfFiles(const std::vector<DocumentLine>& base, const std::vector<DocumentLine>& ours,
                                        const std::vector<DocumentLine>& theirs);
