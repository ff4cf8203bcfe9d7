#pragma once
// The program's names. Every program that builds the main window (the
// program itself, its tests and benchmarks) sets them once at start; the
// settings file, the log's state folder and the registry key read them from
// the application object.
#include <QString>

inline const QString kMakerName = QStringLiteral("Quarvel Works");
inline const QString kProductName = QStringLiteral("Tickora");
// The id of the installed desktop entry, icons and metadata (packaging/
// names their files with it).
inline const QString kDesktopId = QStringLiteral("com.quarvelworks.Tickora");
// The main window's settings key: "Software\<maker>\" and this.
inline const QString kSettingsProduct = QStringLiteral("Tickora_Manager");

// Gives the application object the maker's and the product's names and the
// program's title.
void setProgramIdentity();
