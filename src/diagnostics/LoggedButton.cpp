/*
 * Links a push button to a log among its siblings and reports clicks there.
 */
#include "diagnostics/LoggedButton.h"

#include "diagnostics/DebugLog.h"
#include "widgets/Designing.h"

LoggedButton::LoggedButton(QWidget* owner) : PushButton(owner)
{
    if (owner && isDesigning(this)) {
        // Only direct children that already exist are searched; a log nested deeper or created
        // later is not found.
        for (QObject* component : owner->children()) {
            if (auto* log = qobject_cast<::DebugLog*>(component)) {
                FDebugLog = log;
                break;
            }
        }
    }
}

void LoggedButton::Click()
{
    // Caption Save and name btnSave give "Save (btnSave) clicked".
    if (FDebugLog)
        FDebugLog->Log(text() + QStringLiteral(" (") + objectName() + QStringLiteral(") clicked"));
    PushButton::Click();
}
