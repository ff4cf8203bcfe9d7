#pragma once
// Handing documents to the desktop.
#include <QString>
#include <QUrl>
#include <functional>

// Show commands of the design; the desktop decides how a window appears, so
// they are accepted and not used.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1 };

// Results below 33 are failures, as the shell counts them.
enum : int { SE_ERR_FNF = 2, SE_ERR_NOASSOC = 31, SE_OPENED = 33 };

// Opens a document with the program the desktop associates with it. A
// relative FileName is found in DefaultDir. Params are not passed on: the
// desktop's document launch takes none. Returns SE_OPENED, SE_ERR_FNF when
// the document does not exist, or SE_ERR_NOASSOC when the desktop would not
// take it. Texts of any length work.
int ShellOpenDocument(const QString& FileName, const QString& Params, const QString& DefaultDir, int ShowCmd);

// What hands a document's URL to the desktop: true when it was taken.
using ShellLauncher = std::function<bool(const QUrl&)>;
// Replaces the launcher (tests); an empty one puts QDesktopServices back.
void setShellLauncher(ShellLauncher launcher);
