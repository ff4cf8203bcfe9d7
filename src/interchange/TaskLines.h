#pragma once
// Checklist items as other programs write them, one item a line:
//
//   - [x] Buy milk        a Markdown task line: "-", "*" or "+", a blank,
//   * [ ] Call Anna       "[ ]" or "[x]"/"[X]", then the caption after one
//                         blank; leading blanks before the bullet are allowed
//   x Pay rent            a todo.txt line: "x " marks a done task
//   Water the plants      anything else: an unchecked caption as written
//
// Lines of blanks alone hold no item. Written out, each format gives back
// its items when read again, except that plain text keeps no marks, and an
// unchecked todo.txt caption that starts with "x " reads as a checked one
// (todo.txt has no way to say otherwise).
#include <QCoreApplication>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

struct TaskLine {
    QString caption;
    bool checked = false;

    friend bool operator==(const TaskLine&, const TaskLine&) = default;
};

// The item one line holds; nothing for a line of blanks, or a task line
// with no caption after its box.
std::optional<TaskLine> readTaskLine(QStringView line);
// The items of a text of many lines (CR LF, LF or CR between them).
std::vector<TaskLine> readTaskText(QStringView text);

enum class TaskFormat {
    Markdown, // "- [x] Caption"
    TodoTxt,  // "x Caption", "Caption"
    Plain,    // "Caption"
};
// "md", "todo", "txt": the names the command line gives them.
std::optional<TaskFormat> taskFormatNamed(QStringView name);
// The format a list exported to `path` is written in: a ".md" or
// ".markdown" file is Markdown, "todo.txt" (or "<name>.todo.txt") todo.txt;
// another name takes the format of the file type chosen (`chosen`: 1
// Markdown, 2 todo.txt, 3 plain text, as kExportFilter lists them), except
// that a ".txt" file is never Markdown.
// Shown translated (the window's context).
inline constexpr char kExportFilter[] =
    QT_TRANSLATE_NOOP("MainWindow", "Markdown checklist (*.md)|*.md|todo.txt (*.txt)|*.txt|Plain text (*.txt)|*.txt");
TaskFormat exportFormatFor(const QString& path, int chosen);
// The line that holds the item in `format`, without a line end.
QString taskLine(TaskFormat format, QStringView caption, bool checked);

// The lines that would be new in a list: a line whose caption the list
// holds already (`inList`, the list's rule: the same caption without regard
// to letter case) or an earlier line holds is left out. `leftOut` counts
// those.
std::vector<TaskLine> newTaskLines(std::vector<TaskLine> lines, const std::function<bool(const QString&)>& inList,
                                   int& leftOut);
