/*
 * Turns the arguments into one CommandLine value that says what the program is to do; nothing is
 * printed, opened or ended here. The options are tested in a fixed order: a parse error first,
 * then help, version, merge, the commands for scripts, and last the plain document. Merge, script
 * and error results return early with `document` empty, while the others run on to the end, where
 * it is filled. The caller acts on `action` and takes the exit code for an immediate end from
 * commandLineExitCode.
 */
#include "desktop/CommandLine.h"

#include "VersionTexts.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Removes leading and trailing blanks and control characters: a name pasted
// with a blank or a line end after it.
QString trimmed(const QString& s)
{
    qsizetype b = 0, e = s.size();
    // Everything up to U+0020 goes, so tabs and line ends are covered, but a no-break space stays.
    // A text of blanks only becomes empty, as b then meets e.
    while (b < e && s[b] <= QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] <= QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

// A name that is there as it stands ("list.tkr " is a file name like any
// other) is taken as given; only one that is not loses its blanks.
QString documentName(const QString& s)
{
    // exists() follows links and is false for one whose target is gone; the link test keeps such a
    // name as given too.
    if (s.isEmpty() || QFileInfo::exists(s) || QFileInfo(s).isSymLink())
        return s;
    return trimmed(s);
}

QString tryHelp() { return QCoreApplication::translate("CommandLine", "Try 'tickora --help' for more information.\n"); }

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // "-x.tkr" is one unknown option, not the letters x, ., t, k and r.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine", "Tickora, a checklist editor."));
    // Help and version are ordinary options here, so that this function decides what is answered
    // and when.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("CommandLine", "Displays this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QCoreApplication::translate("CommandLine", "Displays the version and exits."));
    const QCommandLineOption
        merge(QStringLiteral("merge"),
              QCoreApplication::translate("CommandLine", "Merges the checklists BASE, OURS and THEIRS item by item "
                                                         "and writes the result to OURS, as a "
                                                         "git merge driver does."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(merge);
    // The commands for scripts, each on the checklist FILE.
    struct ScriptOption {
        const char* name;
        QCommandLineOption option;
    };
    // A null `value` makes a plain switch; otherwise the option needs an argument, and `value` is
    // the name the help shows for it.
    const auto scriptOption = [](const char* name, const char* description, const char* value = nullptr) {
        return ScriptOption{name, value ? QCommandLineOption(QString::fromLatin1(name),
                                                             QCoreApplication::translate("CommandLine", description),
                                                             QString::fromLatin1(value))
                                        : QCommandLineOption(QString::fromLatin1(name),
                                                             QCoreApplication::translate("CommandLine", description))};
    };
    // The one table of script commands: it feeds the parser, the search for the command given and
    // the reading of its value. The texts are marked with QT_TRANSLATE_NOOP because the lambda
    // translates a variable, which the translation tools cannot collect from there.
    const ScriptOption scripts[] = {
        scriptOption("add", QT_TRANSLATE_NOOP("CommandLine", "Adds the unchecked item TEXT to the checklist FILE."),
                     "TEXT"),
        scriptOption("tick", QT_TRANSLATE_NOOP("CommandLine", "Checks the item TEXT of FILE."), "TEXT"),
        scriptOption("untick", QT_TRANSLATE_NOOP("CommandLine", "Clears the check mark of the item TEXT of FILE."),
                     "TEXT"),
        scriptOption("remove", QT_TRANSLATE_NOOP("CommandLine", "Removes the item TEXT from FILE."), "TEXT"),
        scriptOption("list", QT_TRANSLATE_NOOP("CommandLine", "Lists FILE's items, one a line, after [x] or [ ].")),
        scriptOption("export",
                     QT_TRANSLATE_NOOP("CommandLine", "Writes the items of FILE to standard output as a Markdown "
                                                      "checklist (md), as todo.txt (todo) or as plain text (txt)."),
                     "md|todo|txt"),
    };
    for (const ScriptOption& o : scripts)
        parser.addOption(o.option);
    parser.addPositionalArgument(QStringLiteral("checklist"),
                                 QCoreApplication::translate("CommandLine",
                                                             "The checklist (.tkr) to open. Put -- before a name "
                                                             "that starts with '-'."),
                                 QStringLiteral("[--] [checklist]"));

    // The parser takes the first entry for the program's name and skips it, but `arguments` comes
    // without one; the first real argument would be lost.
    QStringList all = arguments;
    all.prepend(QStringLiteral("tickora"));
    CommandLine result;
    // parse() only reports a failure, where process() would print the message and end the program
    // itself. As it comes first, an unknown option is an error even beside --help.
    if (!parser.parse(all)) {
        result.action = CommandLine::Action::Error;
        result.text = parser.errorText() + u'\n' + tryHelp();
        return result;
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        // The parser names the program by the path it was started from, or
        // by a placeholder before the application object exists.
        const QString text = parser.helpText();
        // The parser's own usage line is cut off at its first line end and replaced by these
        // lines; its list of options and arguments follows unchanged.
        result.text =
            QCoreApplication::translate("CommandLine", "Usage: tickora [options] [--] [checklist]\n"
                                                       "       tickora --merge BASE OURS THEIRS\n"
                                                       "       tickora --add|--tick|--untick|--remove TEXT FILE\n"
                                                       "       tickora --list FILE\n"
                                                       "       tickora --export md|todo|txt FILE")
            + text.mid(text.indexOf(u'\n'))
            + QCoreApplication::translate("CommandLine",
                                          "\nWhen a Tickora window has FILE open, a command for scripts goes to that\n"
                                          "window, which shows the change as an unsaved edit; otherwise FILE itself\n"
                                          "is changed. The exit status is 0 on success and 1 when the command failed\n"
                                          "(no such item, a duplicate, a file that cannot be read or written), with\n"
                                          "the reason on standard error.\n");
    } else if (parser.isSet(version)) {
        result.action = CommandLine::Action::Version;
        result.text = QStringLiteral("Tickora " TICKORA_FILE_VERSION "\n");
    } else if (parser.isSet(merge)) {
        result.mergeFiles = parser.positionalArguments();
        // All three names must be there, and a fourth is refused as well. The list is emptied on
        // error, so no caller finds a partial set of files in it.
        if (result.mergeFiles.size() != 3) {
            result.action = CommandLine::Action::Error;
            result.text = QCoreApplication::translate("CommandLine", "--merge takes three files: BASE OURS THEIRS")
                        + u'\n' + tryHelp();
            result.mergeFiles.clear();
            return result;
        }
        result.action = CommandLine::Action::Merge;
        return result;
    } else {
        // Collects the commands given, in the order of the table and not of the command line. A
        // command repeated on the line counts once.
        QStringList given;
        for (const ScriptOption& o : scripts) {
            if (parser.isSet(o.option))
                given << QString::fromLatin1(o.name);
        }
        if (!given.isEmpty()) {
            const QStringList files = parser.positionalArguments();
            const QString name = given.front();
            // Fills in the error and returns a copy of the result, so that each check below can
            // leave in one statement.
            const auto refuse = [&result](const QString& why) {
                result.action = CommandLine::Action::Error;
                result.text = why + u'\n' + tryHelp();
                return result;
            };
            // Two commands have no defined order, so neither is carried out: --list with --add is
            // answered "Give one of --add, --list, not more".
            if (given.size() > 1)
                return refuse(QCoreApplication::translate("CommandLine", "Give one of --%1, not more")
                                  .arg(given.join(QStringLiteral(", --"))));
            // The caption belongs to its option and is not counted here. A caption of two words
            // without quotes leaves its second word as an extra file and ends up in this error.
            if (files.size() != 1)
                return refuse(QCoreApplication::translate("CommandLine", "--%1 takes one checklist FILE").arg(name));
            QString value;
            for (const ScriptOption& o : scripts) {
                // A command without a value, such as --list, leaves `value` empty.
                if (o.name == name && !o.option.valueName().isEmpty())
                    value = parser.value(o.option);
            }
            // Formats are compared exactly, so "MD" is refused. Captions of the other commands are
            // passed on unchecked, even empty ones.
            if (name == QLatin1String("export") && value != QLatin1String("md") && value != QLatin1String("todo")
                && value != QLatin1String("txt"))
                return refuse(
                    QCoreApplication::translate("CommandLine", "--export takes md, todo or txt, not '%1'").arg(value));
            result.action = CommandLine::Action::Script;
            // "--tick Milk list.tkr" gives command "tick", text "Milk" and file "list.tkr". Unlike
            // `document`, the file name is not trimmed.
            result.script = {name, value, files.front()};
            return result;
        }
    }
    // value(0) is an empty string when no name was given, and `action` is then still Run: the
    // window opens without a document. Further names are ignored.
    result.document = documentName(parser.positionalArguments().value(0));
    return result;
}

// Empty as well for merge, script and failed command lines, since those return before a document
// is set.
QString commandLineDocument(const QStringList& arguments) { return parseCommandLine(arguments).document; }

// 2 marks a command line that was not understood, apart from the 1 that the help text gives for a
// command that failed.
int commandLineExitCode(CommandLine::Action action) { return action == CommandLine::Action::Error ? 2 : 0; }
