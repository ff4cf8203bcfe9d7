/*
 * Turns a file of task lines into items and items into such a file, one line at a time. Parsing is
 * left to readTaskLine, and lines without an item are skipped.
 */
#include "interchange/TaskFile.h"

#include "storage/TextFile.h"

namespace {
// A list exported from the program is read back whole; a file much larger
// than the largest document is no list.
constexpr qint64 kMaxTaskFileBytes = qint64(256) << 20;
} // namespace

std::vector<TaskLine> readTaskFile(const QString& path)
{
    std::vector<TaskLine> tasks;
    readLines(
        path,
        [&tasks](QString&& line) {
            if (std::optional<TaskLine> task = readTaskLine(line))
                tasks.push_back(std::move(*task));
        },
        kMaxTaskFileBytes);
    return tasks;
}

void writeTaskFile(const QString& path, TaskFormat format, qsizetype count,
                   const std::function<TaskItem(qsizetype)>& itemAt)
{
    TextFileWriter writer(path);
    static const QString markdown[2] = {QStringLiteral("- [ ] "), QStringLiteral("- [x] ")};
    static const QString todo[2] = {QString(), QStringLiteral("x ")};
    for (qsizetype i = 0; i < count; ++i) {
        // The caption is only a view: the text itemAt points it at must stay alive until writeLine
        // returns.
        const TaskItem item = itemAt(i);
        switch (format) {
        case TaskFormat::Markdown:
            writer.writeLine(markdown[item.checked], item.caption);
            break;
        case TaskFormat::TodoTxt:
            writer.writeLine(todo[item.checked], item.caption);
            break;
        case TaskFormat::Plain:
            writer.writeLine({}, item.caption);
            break;
        }
    }
    // Reached only after the last item, so an exception from itemAt leaves without committing.
    writer.commit();
}
