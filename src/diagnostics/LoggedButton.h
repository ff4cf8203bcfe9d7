#pragma once
// TLoggedBitBtn: a push button that writes a line to its TDebugLog each time
// it is clicked, so the log shows which buttons the user pressed.
#include "widgets/PushButton.h"

#include <QPointer>

#include "diagnostics/DebugLog.h"

class TLoggedBitBtn : public TBitBtn {
    Q_OBJECT
    Q_PROPERTY(TDebugLog* DebugLog READ DebugLog WRITE setDebugLog)

public:
    // On a form being designed the button takes the first TDebugLog among
    // its owner's components; at run time the log is set or stays empty.
    explicit TLoggedBitBtn(QWidget* owner = nullptr);

    // Logs "<caption> (<name>) clicked", then clicks. When the log cannot be
    // written, the click does not happen and the error goes to the caller.
    void Click() override;

    // Not owned. Cleared when the log is destroyed, so a button that
    // outlives its log stops logging instead of writing through a dead one.
    TDebugLog* DebugLog() const { return FDebugLog.data(); }
    void setDebugLog(TDebugLog* value) { FDebugLog = value; }

private:
    QPointer<TDebugLog> FDebugLog;
};
