#pragma once
// A push button as the forms use it: pressing it (mouse, space, Enter as the
// default button, Escape as the cancel button) runs Click, which closes a
// modal form with the button's modal result and then runs OnClick.
#include "widgets/MessageDialog.h"

#include <QPushButton>
#include <functional>

class PushButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int ModalResult READ ModalResult WRITE setModalResult)
    Q_PROPERTY(bool Cancel READ Cancel WRITE setCancel)

public:
    explicit PushButton(QWidget* owner = nullptr);

    // What a press runs. An exception leaves it: a press reports it as an
    // unhandled exception of the button.
    virtual void Click();

    TModalResult ModalResult() const { return FModalResult; }
    void setModalResult(int value) { FModalResult = TModalResult(value); }
    // Escape on the button's form presses it.
    bool Cancel() const { return FCancel; }
    void setCancel(bool value) { FCancel = value; }

    std::function<void()> OnClick;

private:
    TModalResult FModalResult = mrNone;
    bool FCancel = false;
};
