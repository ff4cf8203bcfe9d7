#pragma once
// A script's command carried out on the checklist file itself, with no
// window: the file is read as the program opens it and, when the command
// changes it, written as a save writes it (the checked writer: a failure
// leaves the old file as it was). Commands on one file take turns: each
// holds a lock beside the file (".<name>.lock") from the read to the write,
// so two --add at once both land. A window elsewhere that has the file open
// sees the change through its watch, as for any change made outside it.
//
// The file keeps no sort mode: the program writes its items in the order
// shown, so the order of the file tells the mode (alphabetical where more
// than one fits), and an item added or ticked goes where that order puts
// it. A file in no mode's order (made by hand) keeps its order; a new item
// goes last, and --list shows the file as the program would, in
// alphabetical order.
#include "scripting/ScriptCommand.h"

// Carries out `command` on `command.file`.
ScriptOutcome runScriptOnFile(const ScriptCommand& command);

// The lock file that commands on `path` share.
QString scriptLockPath(const QString& path);
