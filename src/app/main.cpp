// The program block: application object, title, main window, About dialog,
// message loop.
#include "Application.h"
#include "Icons.h"
#include "ProgramIdentity.h"
#include "Unit1.h"
#include "Unit2.h"

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    setProgramIdentity();
    QApplication::setWindowIcon(appIcon());

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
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
