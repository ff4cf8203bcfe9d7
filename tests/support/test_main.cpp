// Shared main of the test programs: an application object on the offscreen
// platform, then GoogleTest. It is compiled into each program, so the
// application object is the one the program's libraries call for: the
// guarded application where it has the toolkit of widgets/, else the
// plainest one its Qt modules need.
#include "core/ProgramIdentity.h"

#if __has_include("widgets/Application.h")
#include "widgets/Application.h"
using TestApplication = GuardedApplication;
#elif defined(QT_WIDGETS_LIB)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
#if __has_include("widgets/Application.h")
    setProgramIdentity();
#else
    // What setProgramIdentity gives the application object, without widgets.
    QCoreApplication::setOrganizationName(kMakerName);
    QCoreApplication::setApplicationName(kProductName);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
