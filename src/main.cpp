// The program block: command line, application object, title, main window,
// About dialog, message loop.
#include "checklistview/ChecklistView.h"
#include "core/ProgramIdentity.h"
#include "desktop/CommandLine.h"
#include "desktop/TerminationSignals.h"
#include "desktop/Translations.h"
#include "document/MergeDriver.h"
#include "scripting/ScriptBus.h"
#include "scripting/ScriptOnFile.h"
#include "widgets/Application.h"
#include "window/AboutBox.h"
#include "window/Icons.h"
#include "window/MainWindow.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

// Prints what the command line asked for and gives the program's exit code.
int answer(const CommandLine& command)
{
    const QByteArray text = command.text.toLocal8Bit();
    std::FILE* out = command.action == CommandLine::Action::Error ? stderr : stdout;
    std::fwrite(text.constData(), 1, size_t(text.size()), out);
    std::fflush(out);
    return commandLineExitCode(command.action);
}

// With TICKORA_EXIT_AFTER_FIRST_PAINT set, the program writes "painted" and
// the milliseconds since the main window was made to standard output once the list has been
// painted for the first time, then quits. Start-up benchmarks time a fresh
// process to that line; nothing changes when the variable is not set.
class FirstPaintExit : public QObject {
public:
    explicit FirstPaintExit(QWidget* list) : QObject(list), m_list(list) { m_clock.start(); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued, so it runs once this paint is done and on the screen.
            QTimer::singleShot(0, m_list, [this] {
                std::printf("painted %lld\n", static_cast<long long>(m_clock.elapsed()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget* m_list;
    QElapsedTimer m_clock;
    bool m_seen = false;
};

void print(std::FILE* out, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
}

// A command for scripts: to the window that has the file open, else on the
// file itself. No display is needed, only the session bus where there is one.
int runScript(const CommandLine::Script& given)
{
    ScriptCommand command;
    command.kind = scriptKindNamed(given.command).value_or(ScriptCommand::Kind::List);
    command.file = given.file;
    if (command.kind == ScriptCommand::Kind::Export)
        command.format = taskFormatNamed(given.text).value_or(TaskFormat::Markdown);
    else
        command.text = given.text;
    std::optional<ScriptOutcome> outcome = sendScriptToWindow(command);
    if (!outcome)
        outcome = runScriptOnFile(command);
    print(stdout, outcome->output);
    print(stderr, outcome->error);
    return outcome->exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    // Help, the version and the merge driver run before the GUI starts, so
    // they need no display. Anything else waits until the application object
    // has taken its own options (-platform, -style, ...) out of the arguments.
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    using Action = CommandLine::Action;
    const Action first = parseCommandLine(given).action;
    if (first == Action::Help || first == Action::Version || first == Action::Merge || first == Action::Script) {
        // In the desktop's language too: read again once it is loaded.
        QCoreApplication core(argc, argv);
        installTranslations();
        const CommandLine early = parseCommandLine(given);
        if (early.action == Action::Merge) {
            const MergeDriverResult merged = runMergeDriver(early.mergeFiles[0], early.mergeFiles[1],
                                                            early.mergeFiles[2]);
            const QByteArray text = merged.message.toLocal8Bit();
            std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
            std::fflush(stderr);
            return merged.exitCode;
        }
        if (early.action == Action::Script)
            return runScript(early.script);
        return answer(early);
    }

    GuardedApplication app(argc, argv);
    // In the desktop's language, before any text is made.
    installTranslations();
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const CommandLine command = parseCommandLine(arguments);
    if (command.action != CommandLine::Action::Run)
        return answer(command);

    setProgramIdentity();
    QApplication::setWindowIcon(appIcon());
    // The desktop entry the windows belong to (the menu's icon and name).
    QGuiApplication::setDesktopFileName(kDesktopId);

    MainWindow form(arguments);
    Form1 = &form;
    AboutBox about;
    frmAbout = &about;
    if (qEnvironmentVariableIsSet("TICKORA_EXIT_AFTER_FIRST_PAINT")) {
        QWidget* list = form.findChild<ChecklistView*>(QStringLiteral("lvMain"))->viewport();
        list->installEventFilter(new FirstPaintExit(list));
    }
    // SIGTERM, SIGHUP and SIGINT end the program as a session end does: the
    // unsaved changes are kept for recovery and the settings stored; then it
    // ends by that signal, as it would have without us.
    TerminationSignals termination;
    int endedBy = 0;
    QObject::connect(&termination, &TerminationSignals::received, &form, [&](int signal) {
        if (endedBy != 0)
            return;
        endedBy = signal;
        form.endOnSignal();
        QCoreApplication::exit(0);
    });
    form.show();
    const int code = app.exec();
    if (endedBy != 0)
        endBySignal(endedBy);
    frmAbout = nullptr;
    Form1 = nullptr;
    return code;
}
