// The user's guide as the build leaves it beside the program: a real PDF of
// several pages that names every command.
#include "TestFiles.h"
#include "desktop/Translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The macro has to expand to a plain string literal, because QStringLiteral works on literals
// only. The German guide's path is derived from this one as well, so both guides must lie in the
// same folder.
const QString kPdf = QStringLiteral(TICKORA_HELP_PDF);

} // namespace

// Judges the file by what pdfinfo prints about it, so a file that tool cannot parse yields no page
// count and fails here.
TEST(Help, IsAPdfOfSeveralPages)
{
    const QString info = runProgram(QStringLiteral("pdfinfo"), {kPdf});
    // MultilineOption lets ^ and $ match at each line of the output; without it they would match
    // only at the ends of the whole text. From "Pages:          12" the group captures "12".
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(info);
    // Stops before the capture is read: with no match it would be empty and count as 0 pages,
    // hiding the real cause.
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_GT(m.captured(1).toInt(), 1);
    // The title must fill its line, so "Tickora Help 2" would not match.
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("^Title:\\s+Tickora Help$"), QRegularExpression::MultilineOption)))
        << info.toStdString();
}

// Searches the guide's extracted text for each name, case included. A new command, key or option
// is covered only once its name is added to the table.
TEST(Help, NamesEveryCommandShortcutAndOption)
{
    // pdftotext breaks lines where the page does; words are what counts.
    QString text = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), kPdf, QStringLiteral("-")});
    // Turns each run of spaces, line ends and page breaks into one space, so "Insert" at the end
    // of a line and "item" on the next read "Insert item". Names in the table therefore need
    // single spaces.
    text = text.simplified();
    const char* const names[] = {
        // menus and their commands
        "New",
        "Open",
        "Save as",
        "Print",
        "Exit",
        "Insert item",
        "Delete item",
        "Change item",
        "Alpha sort",
        "Sort by unchecked",
        "Sort by checked",
        "Font",
        "Uncheck All",
        "View help",
        "About",
        "Undo",
        "Redo",
        // toolbar names
        "New checklist",
        "Open checklist file",
        "Save checklist file",
        "Insert checklist item",
        "Edit current item",
        "Stay on top",
        // keys
        "Ins",
        "Shift+Del",
        "F1",
        "F2",
        "Space",
        "Ctrl+N",
        "Ctrl+O",
        "Ctrl+S",
        "Ctrl+Shift+S",
        "Ctrl+P",
        "Ctrl+Q",
        "Ctrl+F",
        "F3",
        "Shift+F3",
        "Ctrl+Z",
        "Ctrl+Shift+Z",
        "Ctrl+X",
        "Ctrl+C",
        "Ctrl+V",
        "Del",
        // other programs: the clipboard, files of their formats, scripts
        "Cut",
        "Copy",
        "Paste",
        "Import tasks",
        "Export",
        "Markdown",
        "todo.txt",
        "tickora --add TEXT FILE",
        "tickora --tick TEXT FILE",
        "tickora --untick TEXT FILE",
        "tickora --remove TEXT FILE",
        "tickora --list FILE",
        "tickora --export md|todo|txt FILE",
        // finding
        "Find",
        "Find Next",
        "Find Previous",
        "Match case",
        "Not found",
        // files, settings and the log
        ".tkr",
        "recent-file list",
        "registry.reg",
        "DebugLog.Txt",
        "Help.pdf",
    };
    // QLatin1String takes each byte as one character, so names must stay plain ASCII. EXPECT goes
    // on after a failure, and one run lists all the missing names.
    for (const char* name : names)
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
}

// The German guide names the commands as the German program shows them.
TEST(Help, TheGermanGuideNamesTheCommandsAsTheGermanProgramDoes)
{
    const QString pdf = QFileInfo(kPdf).absolutePath() + QStringLiteral("/Help.de.pdf");
    // The final "-" sends the text to standard output instead of to a file.
    QString text = runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text = text.simplified();
    // A word of the German text shows that the right guide was read, before the translation is
    // loaded.
    ASSERT_TRUE(text.contains(QStringLiteral("Benutzerhandbuch"))) << text.left(200).toStdString();
    // Must come before the lookups below, which give back the source text while no translation is
    // loaded.
    ASSERT_TRUE(useTranslation(QStringLiteral("de")));
    // These are lookup keys: each must equal the program's source text to the character, with its
    // "&" and "…", or the translation is not found.
    const char* const commands[] = {"&New",
                                    "&Open",
                                    "&Save",
                                    "Save &as",
                                    "&Print",
                                    "E&xit",
                                    "Insert item",
                                    "Delete item",
                                    "&Change item",
                                    "Find &Next",
                                    "Find &Previous",
                                    "&Undo",
                                    "&Redo",
                                    "&Alpha sort",
                                    "Sort by &unchecked",
                                    "Sort by &checked",
                                    "&Font",
                                    "&Uncheck All",
                                    "&View help",
                                    "&About",
                                    "New checklist",
                                    "Open checklist file",
                                    "Save checklist file",
                                    "Insert checklist item",
                                    "Deleted currect item",
                                    "Edit current item",
                                    "Stay on top",
                                    "&File",
                                    "&Edit",
                                    "&View",
                                    "&Tools",
                                    "&Help",
                                    "Cu&t",
                                    "C&opy",
                                    "Pa&ste",
                                    "Import &tasks…",
                                    "&Export…"};
    for (const char* command : commands) {
        // The "&" goes only after the lookup, since it is part of the key: "C&opy" is looked up
        // whole, and the mark is then taken out of the German text, as the guide prints names
        // without it.
        const QString german = QCoreApplication::translate("WindowCommands", command).remove(QLatin1Char('&'));
        EXPECT_NE(german, QString::fromLatin1(command).remove(QLatin1Char('&'))) << command << " is translated";
        EXPECT_TRUE(text.contains(german)) << german.toStdString();
    }
    // Lookups go through the one application object, so a translation left loaded would reach
    // later tests in the same process.
    useTranslation({});
}
