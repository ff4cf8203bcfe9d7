#pragma once
// Script commands over the session bus, to the window that has the file
// open. A window offers its open file under a name of its own on the bus,
// made from the file's full path ("com.quarvelworks.Tickora.List.f<hash>"),
// so a command finds the window with one look-up and no window need be
// asked which file it has. The window carries the command out as an edit
// of its own: shown at once, one step to undo, unsaved until saved.
#include "scripting/ScriptCommand.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The bus name of the window that has `path` open.
QString scriptBusName(const QString& path);

// Hands `command` to the window that has its file open on the session bus
// and gives that window's outcome; nothing when there is no session bus or
// no window has the file open. Needs a QCoreApplication.
std::optional<ScriptOutcome> sendScriptToWindow(const ScriptCommand& command);

// A window's end of the bus: offers the file it is given and carries out
// each command that comes through `run`.
class ScriptService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quarvelworks.Tickora.List")
public:
    using Runner = std::function<ScriptOutcome(const ScriptCommand&)>;
    explicit ScriptService(Runner run, QObject* parent = nullptr);
    ~ScriptService() override;

    // The window has `path` open now (empty or untitled: none).
    void offer(const QString& path);
    // Whether the window is reachable over the bus for the file it has.
    bool offered() const { return !m_name.isEmpty(); }

public slots:
    // The call a command makes: its kind's name, the caption or format and
    // the file as the script named it; answers the exit status, the output
    // and the error.
    QStringList Run(const QString& kind, const QString& text, const QString& file);

private:
    Runner m_run;
    bool m_onBus = false; // the object is on the session bus
    QString m_name;
};
