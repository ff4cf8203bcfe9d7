#include "widgets/Designing.h"

#include <QVariant>

namespace {
constexpr char kDesigning[] = "tickoraDesigning";
}

void setDesigning(QObject* component, bool designing)
{
    component->setProperty(kDesigning, designing ? QVariant(true) : QVariant());
}

bool isDesigning(const QObject* component)
{
    // Taken over from the owner, as a component inserted into a designed form is designed too.
    for (const QObject* o = component; o; o = o->parent())
        if (o->property(kDesigning).toBool())
            return true;
    return false;
}
