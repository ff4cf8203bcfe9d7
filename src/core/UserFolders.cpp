/*
 * Finds the per-user base folders from the environment and creates private folders below them. The
 * names come from the application object at each call, so they are empty or a default until the
 * program has set them. The folder maker works on one path component at a time and reports the
 * first one that fails.
 */
#include "core/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

QString makerName() { return QCoreApplication::organizationName(); }

QString productName() { return QCoreApplication::applicationName(); }

QString userFolder(UserFolder kind)
{
    const char* variable = kind == UserFolder::Config ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME";
    const QString base = qEnvironmentVariable(variable);
    // An unset variable and an empty one both lead to the default below the home folder.
    if (!base.isEmpty() && !QDir::isRelativePath(base))
        return base;
    return QDir::homePath()
         + (kind == UserFolder::Config ? QStringLiteral("/.config") : QStringLiteral("/.local/state"));
}

bool makePrivateFolder(const QString& path, QString* error)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    // From the top down, so each folder is made by mkdir with its own mode.
    qsizetype at = 0;
    // For "/a/b" the slash found at 2 gives "/a"; the next search gives -1, which stands for the
    // whole path and is the last round.
    while (at >= 0) {
        at = absolute.indexOf(u'/', at + 1);
        const QString folder = at < 0 ? absolute : absolute.left(at);
        if (folder.isEmpty())
            continue;
        const QByteArray native = QFile::encodeName(folder);
        // EEXIST also comes back for a plain file of that name, so stat has to confirm a folder;
        // it follows links, so a link to a folder passes.
        if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST) {
            struct stat st {};
            if (::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                continue;
            errno = ENOTDIR;
        }
        if (error)
            *error = QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}
