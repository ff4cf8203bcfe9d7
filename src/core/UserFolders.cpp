/*
 * Looks everything up afresh on each call, caching nothing, so the application object must have
 * its names before they are asked for.
 */
#include "core/UserFolders.h"

#include <QCoreApplication>
#include <QDir>

QString makerName() { return QCoreApplication::organizationName(); }

QString productName() { return QCoreApplication::applicationName(); }

QString userFolder(UserFolder kind)
{
    const char* variable = kind == UserFolder::Config ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME";
    const QString base = qEnvironmentVariable(variable);
    // An unset variable reads as empty and falls through too.
    if (!base.isEmpty() && !QDir::isRelativePath(base))
        return base;
    return QDir::homePath() + (kind == UserFolder::Config ? QStringLiteral("/.config") : QStringLiteral("/.local/state"));
}
