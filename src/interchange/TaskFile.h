#pragma once
// Files of task lines (TaskLines.h): a Markdown checklist, a todo.txt file
// or plain lines, read as any text file of the program is read (UTF-8, or
// Windows-1252 line by line where not, UTF-16 with its byte-order mark) and
// written in UTF-8 with CR LF through the checked writer, so a failed write
// leaves the old file as it was.
#include "interchange/TaskLines.h"

#include <QAnyStringView>
#include <QString>
#include <functional>
#include <vector>

// The items of the file at `path`. Raises EFOpenError when it cannot be
// read (see storage/TextFile.h).
std::vector<TaskLine> readTaskFile(const QString& path);

// Writes `count` items, asking for each in turn, to `path` in `format`.
struct TaskItem {
    QAnyStringView caption;
    bool checked = false;
};
void writeTaskFile(const QString& path, TaskFormat format, qsizetype count,
                   const std::function<TaskItem(qsizetype)>& itemAt);
