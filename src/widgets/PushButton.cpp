/*
 * A click finishes the enclosing QDialog with FModalResult, unless that is mrNone, then runs
 * OnClick; guarded() reports escaping exceptions.
 */
#include "widgets/PushButton.h"

#include "widgets/Application.h"

#include <QDialog>

TBitBtn::TBitBtn(QWidget* owner)
    : QPushButton(owner)
{
    connect(this, &QAbstractButton::clicked, this, guarded(this, [this] { Click(); }));
}

void TBitBtn::Click()
{
    if (FModalResult != mrNone)
        if (auto* form = qobject_cast<QDialog*>(window()))
            form->done(FModalResult);
    if (OnClick)
        OnClick();
}
