#pragma once
// The program's names. Every program that builds the main window (the
// program itself, its tests and benchmarks) gives them to the application
// object once at start (setProgramIdentity); the settings file, the log's
// state folder and the registry key read them from there.
#include <QString>

inline const QString kMakerName = QStringLiteral("Quarvel Works");
inline const QString kProductName = QStringLiteral("Tickora");
// The id of the installed desktop entry, icons and metadata (packaging/
// names their files with it).
inline const QString kDesktopId = QStringLiteral("com.quarvelworks.Tickora");
// The main window's settings key: "Software\<maker>\" and this.
inline const QString kSettingsProduct = QStringLiteral("Tickora_Manager");
