/*
 * Copies the fixed names into Qt's application object and the program's own.
 */
#include "ProgramIdentity.h"

#include "Application.h"

#include <QCoreApplication>

void setProgramIdentity()
{
    QCoreApplication::setOrganizationName(kMakerName);
    QCoreApplication::setApplicationName(kProductName);
    Application::instance().Title = kProductName;
}
