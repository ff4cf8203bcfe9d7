#pragma once
// Who the program is and where it keeps the user's files. The maker's and
// the product's names are the application object's (the program sets them
// once at start); the folders follow the XDG base directory rules.
#include <QString>

// The maker: the settings file's folder and the registry's "Software\<maker>".
QString makerName();
// The product: the folder of its state (the log, when it cannot lie beside
// the program).
QString productName();

enum class UserFolder {
    Config, // $XDG_CONFIG_HOME, else ~/.config
    State,  // $XDG_STATE_HOME, else ~/.local/state
};
// The base folder of that kind. A relative path in the variable is ignored,
// as the rules say.
QString userFolder(UserFolder kind);

// Makes `path` and any missing folder above it, each new one with mode 700
// (as the XDG rules ask for the state of a user): what the program keeps
// there (unsaved changes, the log) is the user's alone. Folders that exist
// keep their mode. False, with the reason in *error, when it cannot.
bool makePrivateFolder(const QString& path, QString* error = nullptr);
