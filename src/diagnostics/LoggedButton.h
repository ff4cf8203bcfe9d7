#pragma once
// LoggedButton: a push button that writes a line to its DebugLog each time
// it is clicked, so the log shows which buttons the user pressed.
#include "controls/PushButton.h"
#include "diagnostics/DebugLog.h"

#include <QPointer>

class LoggedButton : public PushButton {
    Q_OBJECT
    Q_PROPERTY(::DebugLog* DebugLog READ DebugLog WRITE setDebugLog)

public:
    // On a form being designed the button takes the first DebugLog among
    // its owner's components; at run time the log is set or stays empty.
    explicit LoggedButton(QWidget* owner = nullptr);

    // Logs "<caption> (<name>) clicked", then clicks. When the log cannot be
    // written, the click does not happen and the error goes to the caller.
    void Click() override;

    // Not owned. Cleared when the log is destroyed, so a button that
    // outlives its log stops logging instead of writing through a dead one.
    ::DebugLog* DebugLog() const { return FDebugLog.data(); }
    void setDebugLog(::DebugLog* value) { FDebugLog = value; }

private:
    QPointer<::DebugLog> FDebugLog;
};
