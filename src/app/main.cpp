// The program block: command line, application object, title, main window,
// About dialog, message loop.
#include "Application.h"
#include "CommandLine.h"
#include "Icons.h"
#include "ProgramIdentity.h"
#include "Unit1.h"
#include "Unit2.h"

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

} // namespace

int main(int argc, char** argv)
{
    // Help and the version are answered before the GUI starts, so they need
    // no display. Anything else waits until the application object has taken
    // its own options (-platform, -style, ...) out of the arguments.
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const CommandLine early = parseCommandLine(given);
    if (early.action == CommandLine::Action::Help || early.action == CommandLine::Action::Version)
        return answer(early);

    GuardedApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const CommandLine command = parseCommandLine(arguments);
    if (command.action != CommandLine::Action::Run)
        return answer(command);

    setProgramIdentity();
    QApplication::setWindowIcon(appIcon());
    // The desktop entry the windows belong to (the menu's icon and name).
    QGuiApplication::setDesktopFileName(kDesktopId);

    TForm1 form(arguments);
    Form1 = &form;
    TfrmAbout about;
    frmAbout = &about;
    form.show();
    const int code = app.exec();
    frmAbout = nullptr;
    Form1 = nullptr;
    return code;
}
