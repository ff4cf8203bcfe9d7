/*
 * Routes each press through the virtual Click, so a subclass can replace what it does.
 */
#include "controls/PushButton.h"

#include "widgets/Application.h"

#include <QDialog>

PushButton::PushButton(QWidget* owner) : QPushButton(owner)
{
    connect(this, &QAbstractButton::clicked, this, guarded(this, [this] { Click(); }));
}

void PushButton::Click()
{
    // With mrNone, or outside a QDialog, only OnClick runs.
    if (FModalResult != mrNone)
        if (auto* form = qobject_cast<QDialog*>(window()))
            form->done(FModalResult);
    if (OnClick)
        OnClick();
}
