#pragma once
// The copies sync tools leave beside a document when two machines changed
// it while apart: the other machine's version under a name made from the
// document's stem, kept so that the user loses neither. The names, each
// with the `.tkr` extension of the document:
//
//   Syncthing  STEM.sync-conflict-YYYYMMDD-HHMMSS-XXXXXXX.tkr
//              (XXXXXXX: the start of a device id, upper case and digits)
//   Nextcloud  STEM (conflicted copy YYYY-MM-DD HHMMSS).tkr
//   Dropbox    STEM (NAME's conflicted copy YYYY-MM-DD).tkr
//
// A name matches only as a whole, with a date and time that exist.
#include <QString>
#include <QStringList>
#include <optional>

enum class SyncTool { Syncthing, Nextcloud, Dropbox };

// The tool whose conflict copy of the document called `document` (a file
// name, such as "list.tkr") the file called `name` is, or nothing.
std::optional<SyncTool> conflictCopyOf(const QString& document, const QString& name);

// The conflict copies of the document at `path` in its folder, by name.
QStringList conflictCopiesBeside(const QString& path);
