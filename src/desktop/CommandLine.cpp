#include "desktop/CommandLine.h"

#include "VersionTexts.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// Removes leading and trailing blanks and control characters: a name pasted
// with a blank or a line end after it.
QString trimmed(const QString& s)
{
    qsizetype b = 0, e = s.size();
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
    if (s.isEmpty() || QFileInfo::exists(s) || QFileInfo(s).isSymLink())
        return s;
    return trimmed(s);
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // "-x.tkr" is one unknown option, not the letters x, ., t, k and r.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("Tickora, a checklist editor."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and exits."));
    const QCommandLineOption merge(QStringLiteral("merge"),
                                   QStringLiteral("Merges the checklists BASE, OURS and THEIRS item by item and writes "
                                                  "the result to OURS, as a git merge driver does."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(merge);
    parser.addPositionalArgument(QStringLiteral("checklist"),
                                 QStringLiteral(
                                     "The checklist (.tkr) to open. Put -- before a name that starts with '-'."),
                                 QStringLiteral("[--] [checklist]"));

    QStringList all = arguments;
    all.prepend(QStringLiteral("tickora"));
    CommandLine result;
    if (!parser.parse(all)) {
        result.action = CommandLine::Action::Error;
        result.text = parser.errorText() + QStringLiteral("\nTry 'tickora --help' for more information.\n");
        return result;
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        // The parser names the program by the path it was started from, or
        // by a placeholder before the application object exists.
        const QString text = parser.helpText();
        result.text = QStringLiteral("Usage: tickora [options] [--] [checklist]\n"
                                     "       tickora --merge BASE OURS THEIRS")
                    + text.mid(text.indexOf(u'\n'));
    } else if (parser.isSet(version)) {
        result.action = CommandLine::Action::Version;
        result.text = QStringLiteral("Tickora " TICKORA_FILE_VERSION "\n");
    } else if (parser.isSet(merge)) {
        result.mergeFiles = parser.positionalArguments();
        if (result.mergeFiles.size() != 3) {
            result.action = CommandLine::Action::Error;
            result.text = QStringLiteral("--merge takes three files: BASE OURS THEIRS\n"
                                         "Try 'tickora --help' for more information.\n");
            result.mergeFiles.clear();
            return result;
        }
        result.action = CommandLine::Action::Merge;
        return result;
    }
    result.document = documentName(parser.positionalArguments().value(0));
    return result;
}

QString commandLineDocument(const QStringList& arguments) { return parseCommandLine(arguments).document; }

int commandLineExitCode(CommandLine::Action action) { return action == CommandLine::Action::Error ? 2 : 0; }
