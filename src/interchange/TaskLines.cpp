#include "interchange/TaskLines.h"

#include "storage/TextFile.h"

#include <QSet>

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The caption of a Markdown task line, or nothing when the line is none.
std::optional<TaskLine> markdownTask(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i >= line.size() || (line[i] != u'-' && line[i] != u'*' && line[i] != u'+'))
        return std::nullopt;
    ++i;
    if (i >= line.size() || !isBlank(line[i]))
        return std::nullopt;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    // For "- [x]" i is 2 and the size 5, so the last index read, 4, is just inside the line.
    if (i + 2 >= line.size() || line[i] != u'[' || line[i + 2] != u']')
        return std::nullopt;
    const QChar mark = line[i + 1];
    if (mark != u' ' && mark != u'x' && mark != u'X')
        return std::nullopt;
    i += 3;
    // "- [x]" alone, or followed by the blank before the caption; "- [x]y" is no task.
    if (i < line.size() && !isBlank(line[i]))
        return std::nullopt;
    // One blank goes and further ones stay: "- [x]  Tea" gives " Tea".
    if (i < line.size())
        ++i;
    return TaskLine{line.sliced(i).toString(), mark != u' '};
}

} // namespace

std::optional<TaskLine> readTaskLine(QStringView line)
{
    if (line.trimmed().isEmpty())
        return std::nullopt;
    if (std::optional<TaskLine> task = markdownTask(line)) {
        // A box without a caption ends here; falling through would make "- [ ]" itself a caption.
        if (task->caption.trimmed().isEmpty())
            return std::nullopt;
        return task;
    }
    // Only a lower-case x at the very start counts; "X Tea", " x Tea" and an x with only blanks
    // after it stay unchecked captions.
    if (line.startsWith(u"x ") && !line.sliced(2).trimmed().isEmpty())
        return TaskLine{line.sliced(2).toString(), true};
    return TaskLine{line.toString(), false};
}

std::vector<TaskLine> readTaskText(QStringView text)
{
    std::vector<TaskLine> tasks;
    for (const QString& line : splitLines(text)) {
        if (std::optional<TaskLine> task = readTaskLine(line))
            tasks.push_back(std::move(*task));
    }
    return tasks;
}

std::optional<TaskFormat> taskFormatNamed(QStringView name)
{
    if (name == u"md")
        return TaskFormat::Markdown;
    if (name == u"todo")
        return TaskFormat::TodoTxt;
    if (name == u"txt")
        return TaskFormat::Plain;
    return std::nullopt;
}

TaskFormat exportFormatFor(const QString& path, int chosen)
{
    const QString name = path.section(u'/', -1).toLower();
    if (name.endsWith(QLatin1String(".md")) || name.endsWith(QLatin1String(".markdown")))
        return TaskFormat::Markdown;
    if (name == QLatin1String("todo.txt") || name.endsWith(QLatin1String(".todo.txt")))
        return TaskFormat::TodoTxt;
    switch (chosen) {
    case 2:
        return TaskFormat::TodoTxt;
    case 3:
        return TaskFormat::Plain;
    default:
        return name.endsWith(QLatin1String(".txt")) ? TaskFormat::Plain : TaskFormat::Markdown;
    }
}

QString taskLine(TaskFormat format, QStringView caption, bool checked)
{
    switch (format) {
    case TaskFormat::Markdown:
        return (checked ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ")).append(caption);
    case TaskFormat::TodoTxt:
        return checked ? QStringLiteral("x ").append(caption) : caption.toString();
    case TaskFormat::Plain:
        break;
    }
    return caption.toString();
}

std::vector<TaskLine> newTaskLines(std::vector<TaskLine> lines, const std::function<bool(const QString&)>& inList,
                                   int& leftOut)
{
    leftOut = 0;
    QSet<QString> taken; // case-folded, of the lines kept so far
    std::vector<TaskLine> kept;
    kept.reserve(lines.size());
    for (TaskLine& line : lines) {
        const QString folded = line.caption.toCaseFolded();
        // Earlier lines are looked up first, so inList is not asked about a caption already kept.
        // With "Tea" in the list, "Milk", "milk", "Tea" keep "Milk" and leave out 2.
        if (taken.contains(folded) || inList(line.caption)) {
            ++leftOut;
            continue;
        }
        taken.insert(folded);
        kept.push_back(std::move(line));
    }
    return kept;
}
