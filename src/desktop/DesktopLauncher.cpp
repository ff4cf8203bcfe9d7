#include "desktop/DesktopLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {
ShellLauncher& launcher()
{
    static ShellLauncher l;
    return l;
}
} // namespace

void setShellLauncher(ShellLauncher l) { launcher() = std::move(l); }

int ShellOpenDocument(const QString& FileName, const QString& Params, const QString& DefaultDir, int ShowCmd)
{
    (void)Params;
    (void)ShowCmd;
    const QString path = QFileInfo(FileName).isAbsolute() || DefaultDir.isEmpty() ? FileName
                                                                                  : QDir(DefaultDir).filePath(FileName);
    // The desktop's launcher starts its helper and reports success before
    // the helper finds out that the file is missing; ask first.
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return SE_ERR_FNF;
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    const bool taken = launcher() ? launcher()(url) : QDesktopServices::openUrl(url);
    return taken ? SE_OPENED : SE_ERR_NOASSOC;
}
