#pragma once
// The program's command line: --help and --version answer and end the
// program before any window exists; otherwise the first argument names the
// checklist to open. "--" ends the options, so a document whose name starts
// with '-' can be given after it. --merge BASE OURS THEIRS runs the merge
// driver for git, also before any window exists. --add TEXT, --tick TEXT,
// --untick TEXT, --remove TEXT, --list and --export FORMAT change or show
// the checklist FILE without a window, for scripts.
#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action {
        Run,     // open the main window (with `document`, when not empty)
        Help,    // print `text` (the usage) on standard output and end
        Version, // print `text` ("Tickora 2.0.0.118") on standard output and end
        Error,   // print `text` on standard error and end with a failure
        Merge,   // merge `mergeFiles` (base, ours, theirs) into ours and end
        Script,  // carry out `script` on its file and end
    };
    Action action = Action::Run;
    // The first argument: as given when a file (or anything else) of that
    // name exists, else with leading and trailing blanks and control
    // characters removed; empty when none was given.
    QString document;
    QString text;
    QStringList mergeFiles;
    // A command for scripts: its name ("add", "tick", "untick", "remove",
    // "list", "export"), its caption or format ("md", "todo", "txt"), the file.
    struct Script {
        QString command;
        QString text;
        QString file;
    } script;
};

// Reads the arguments that follow the program's name.
CommandLine parseCommandLine(const QStringList& arguments);

// The document the arguments name: parseCommandLine(arguments).document.
QString commandLineDocument(const QStringList& arguments);

// The exit code for an action that ends the program at once.
int commandLineExitCode(CommandLine::Action action);
