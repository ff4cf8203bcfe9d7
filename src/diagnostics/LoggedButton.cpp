#include "diagnostics/LoggedButton.h"

#include "diagnostics/DebugLog.h"
#include "widgets/Designing.h"

TLoggedBitBtn::TLoggedBitBtn(QWidget* owner)
    : TBitBtn(owner)
{
    if (owner && isDesigning(this)) {
        for (QObject* component : owner->children()) {
            if (auto* log = qobject_cast<TDebugLog*>(component)) {
                FDebugLog = log;
                break;
            }
        }
    }
}

void TLoggedBitBtn::Click()
{
    if (FDebugLog)
        FDebugLog->Log(text() + QStringLiteral(" (") + objectName() + QStringLiteral(") clicked"));
    TBitBtn::Click();
}
