// Task lines as other programs write them: what each line gives, and what
// each format writes.
#include "ParamName.h"
#include "QtPrinters.h"
#include "interchange/TaskLines.h"

#include <gtest/gtest.h>

namespace {

// Pins down how a line of text becomes a task and how a task becomes a line, without touching any
// file. Tables cover single lines, the three written formats and the choice of format by file name
// or command-line word; the last test covers dropping captions that are already there. Reading
// results pass through describe, which turns a task into text such as [x] 'Buy milk' and no task
// into (none). Its quotes make blanks at either end of a caption visible in a failure message.
std::string describe(const std::optional<TaskLine>& task)
{
    if (!task)
        return "(none)";
    return (task->checked ? "[x] '" : "[ ] '") + task->caption.toStdString() + "'";
}

struct LineCase {
    const char* name;
    QString line;
    // Empty means that the line gives no task at all, which differs from a line taken whole as an
    // unchecked caption.
    std::optional<TaskLine> task;
};

class ReadTaskLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadTaskLineTable, Reads) { EXPECT_EQ(describe(readTaskLine(GetParam().line)), describe(GetParam().task)); }

// A box counts only with a bullet and blanks before it and a blank after it; otherwise the whole
// line becomes an unchecked caption, as "-[x] a" does. A box with nothing behind it gives no task,
// yet a lone "x" is kept as a caption. Blanks before a bullet are dropped, but a plain line keeps
// its own at both ends.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadTaskLineTable,
    ::testing::Values(LineCase{"markdown checked", "- [x] Buy milk", TaskLine{"Buy milk", true}},
                      LineCase{"markdown open", "- [ ] Buy milk", TaskLine{"Buy milk", false}},
                      LineCase{"star and capital X", "* [X] Call Anna", TaskLine{"Call Anna", true}},
                      LineCase{"plus bullet", "+ [ ] a", TaskLine{"a", false}},
                      LineCase{"leading blanks and tab", "  \t- [x] nested", TaskLine{"nested", true}},
                      LineCase{"blanks after the bullet", "-   [x] a", TaskLine{"a", true}},
                      // One blank separates box and caption; the rest is the caption's.
                      LineCase{"caption keeps further blanks", "- [ ]   indented ", TaskLine{"  indented ", false}},
                      LineCase{"box without caption is nothing", "- [x]", std::nullopt},
                      LineCase{"box with blanks only is nothing", "- [ ]   ", std::nullopt},
                      LineCase{"no blank after the box is a caption", "- [x]y", TaskLine{"- [x]y", false}},
                      LineCase{"no blank after the bullet is a caption", "-[x] a", TaskLine{"-[x] a", false}},
                      LineCase{"other mark is a caption", "- [v] a", TaskLine{"- [v] a", false}},
                      LineCase{"list item without box is a caption", "- Milk", TaskLine{"- Milk", false}},
                      LineCase{"todo done", "x Pay rent", TaskLine{"Pay rent", true}},
                      LineCase{"todo done keeps its dates", "x 2026-01-02 Pay rent",
                               TaskLine{"2026-01-02 Pay rent", true}},
                      LineCase{"todo x alone is a caption", "x", TaskLine{"x", false}},
                      LineCase{"todo mark without task is a caption", "x  ", TaskLine{"x  ", false}},
                      LineCase{"capital X is no todo mark", "X marks", TaskLine{"X marks", false}},
                      LineCase{"x starting a word", "xylophone", TaskLine{"xylophone", false}},
                      LineCase{"todo open with priority", "(A) Call Mom", TaskLine{"(A) Call Mom", false}},
                      LineCase{"plain keeps its blanks", " Water the plants ", TaskLine{" Water the plants ", false}},
                      LineCase{"non-ascii", u"- [x] Crème brûlée 🍮"_qs, TaskLine{u"Crème brûlée 🍮"_qs, true}},
                      LineCase{"empty", "", std::nullopt}, LineCase{"blanks only", " \t ", std::nullopt}),
    [](const ::testing::TestParamInfo<LineCase>& c) { return describedName(c.param.name); });

TEST(ReadTaskText, SplitsAtEveryLineEndAndSkipsBlankLines)
{
    // Line ends of all three kinds occur here: \r\n after "a", \n after the blanks and a lone \r
    // after "b". The empty line and the one of two blanks give nothing, and the final \n adds no
    // further task, which leaves three.
    const std::vector<TaskLine> tasks = readTaskText(u"- [x] a\r\n\r\n  \nx b\rc\n"_qs);
    EXPECT_EQ(tasks, (std::vector<TaskLine>{{"a", true}, {"b", true}, {"c", false}}));
}

TEST(TaskLineFormat, EachFormatReadsBackAsWritten)
{
    struct Case {
        TaskFormat format;
        bool checked;
        const char* line;
    } cases[] = {
        {TaskFormat::Markdown, true, "- [x] Crème"}, {TaskFormat::Markdown, false, "- [ ] Crème"},
        {TaskFormat::TodoTxt, true, "x Crème"},      {TaskFormat::TodoTxt, false, "Crème"},
        {TaskFormat::Plain, true, "Crème"},          {TaskFormat::Plain, false, "Crème"},
    };
    for (const Case& c : cases) {
        const QString line = taskLine(c.format, u"Crème", c.checked);
        EXPECT_EQ(line, QString::fromUtf8(c.line));
        // Plain has no place for the mark, so a checked "Crème" is written like an open one and
        // reads back unchecked. The caption itself must survive in every format.
        const bool marksKept = c.format != TaskFormat::Plain;
        EXPECT_EQ(describe(readTaskLine(line)), describe(TaskLine{u"Crème"_qs, marksKept && c.checked})) << c.line;
    }
    // A Markdown caption that looks like a task line itself comes back whole.
    EXPECT_EQ(describe(readTaskLine(taskLine(TaskFormat::Markdown, u"- [x] a", false))),
              describe(TaskLine{"- [x] a", false}));
}

TEST(TaskLineFormat, ExportFormatFollowsTheNameThenTheFileTypeChosen)
{
    const struct {
        const char* path;
        int chosen;
        TaskFormat format;
    } cases[] = {
        {"/x/list.md", 2, TaskFormat::Markdown}, {"/x/List.MARKDOWN", 3, TaskFormat::Markdown},
        {"/x/todo.txt", 1, TaskFormat::TodoTxt}, {"/x/home.todo.txt", 3, TaskFormat::TodoTxt},
        {"/x/notes.txt", 1, TaskFormat::Plain},  {"/x/notes.txt", 2, TaskFormat::TodoTxt},
        {"/x/notes.txt", 3, TaskFormat::Plain},  {"/x/notes", 1, TaskFormat::Markdown},
        {"/x/notes", 3, TaskFormat::Plain},      {"/todo.txt.d/list", 2, TaskFormat::TodoTxt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportFormatFor(QString::fromLatin1(c.path), c.chosen), c.format) << c.path << " " << c.chosen;
}

TEST(TaskLineFormat, NamesOfTheCommandLine)
{
    EXPECT_EQ(taskFormatNamed(u"md"), TaskFormat::Markdown);
    EXPECT_EQ(taskFormatNamed(u"todo"), TaskFormat::TodoTxt);
    EXPECT_EQ(taskFormatNamed(u"txt"), TaskFormat::Plain);
    // Names are matched with their letter case, and an unknown or empty one gives no format
    // instead of a default.
    EXPECT_EQ(taskFormatNamed(u"MD"), std::nullopt);
    EXPECT_EQ(taskFormatNamed(u""), std::nullopt);
}

TEST(NewTaskLines, LeavesOutCaptionsTheListOrAnEarlierLineHoldsInAnyLetterCase)
{
    const QStringList list{"Milk", u"Straße"_qs};
    // This sees only the existing list, so newTaskLines itself has to notice that "BREAD" repeats
    // the earlier "Bread". The first of such lines wins together with its mark: "Bread" stays
    // unchecked.
    const auto inList = [&list](const QString& caption) { return list.contains(caption, Qt::CaseInsensitive); };
    // Starts at a value no count can have, so the check below also shows that the call set it.
    int leftOut = -1;
    const std::vector<TaskLine> kept = newTaskLines({{"milk", true},
                                                     {"Bread", false},
                                                     {"BREAD", true},
                                                     {u"STRASSE"_qs, false},
                                                     {u"straße"_qs, false},
                                                     {"Eggs", true}},
                                                    inList, leftOut);
    // "STRASSE" is another caption: letter case folds one letter to one.
    EXPECT_EQ(kept, (std::vector<TaskLine>{{"Bread", false}, {u"STRASSE"_qs, false}, {"Eggs", true}}));
    // The three are "milk" and "straße", which the list holds, and "BREAD", which an earlier line
    // holds.
    EXPECT_EQ(leftOut, 3);

    // leftOut still holds 3 here; an empty input must set it to 0, not leave it or add to it.
    newTaskLines({}, inList, leftOut);
    EXPECT_EQ(leftOut, 0);
}

} // namespace
