#pragma once
// A command a script gives a checklist (`tickora --tick "Buy milk" list.tkr`),
// and its outcome: an exit status, what goes to standard output, and the
// reason of a failure for standard error. The same command is carried out
// on the file (ScriptOnFile.h) or by a window that has it open (ScriptBus.h).
#include "checklist/SortOrder.h"
#include "interchange/TaskLines.h"

#include <QAnyStringView>
#include <QString>
#include <functional>
#include <optional>

struct ScriptCommand {
    enum class Kind { Add, Tick, Untick, Remove, List, Export };
    Kind kind = Kind::List;
    QString text;                             // the caption for Add, Tick, Untick and Remove
    TaskFormat format = TaskFormat::Markdown; // for Export
    QString file;

    // Whether the command changes the list.
    bool changes() const { return kind != Kind::List && kind != Kind::Export; }
    // "--add" ...: as the command line names it.
    QString optionName() const;
};

struct ScriptOutcome {
    int exitCode = 0;
    QString output; // for standard output
    QString error;  // for standard error, one line
};

// The command from the name the command line gives it ("add", "tick",
// "untick", "remove", "list", "export"); nothing for another name.
std::optional<ScriptCommand::Kind> scriptKindNamed(const QString& name);

// A failure of `command`, with its reason.
ScriptOutcome scriptFailure(const ScriptCommand& command, const QString& reason);

// A command no list can carry out, with its reason: an item added without a
// caption, or with a line end in it (it would be two lines of the file).
std::optional<ScriptOutcome> refusedScript(const ScriptCommand& command);

// What --list prints for an item: "[x] Caption" or "[ ] Caption".
QString listedLine(QAnyStringView caption, bool checked);

// Where a list holds an item: the one whose caption is `text` exactly, else
// the only one whose caption is `text` in another letter case; -1 when
// there is none, or more than one in another case only. `count` items,
// captions from `captionAt`.
qsizetype findScriptItem(const QString& text, qsizetype count,
                         const std::function<QAnyStringView(qsizetype)>& captionAt);
