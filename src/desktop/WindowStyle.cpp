#include "desktop/WindowStyle.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace {

// Keeps the focus widget from hearing that its window lost activation while
// the window is re-created; gone again once the widget has the focus back.
class KeepFocus : public QObject {
public:
    explicit KeepFocus(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() == Qt::ActiveWindowFocusReason)
            return true;
        if (e->type() == QEvent::FocusIn)
            deleteLater();
        return false;
    }
};

QString& platformOverride()
{
    static QString name;
    return name;
}

} // namespace

bool canStayOnTop(const QString& platformName) { return !platformName.startsWith(QLatin1String("wayland")); }

QString windowPlatform() { return platformOverride().isEmpty() ? QGuiApplication::platformName() : platformOverride(); }

void setWindowPlatform(const QString& name) { platformOverride() = name; }

bool setStayOnTop(QWidget* window, bool onTop)
{
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return false;
    const bool wasVisible = window->isVisible();
    QWidget* focus = window->focusWidget();
    if (wasVisible && focus && focus != window && focus->hasFocus())
        new KeepFocus(focus);
    // Made anew, the window would be placed from Qt's idea of where its frame
    // was, which need not be where the window manager drew it: the client
    // area goes back exactly where it was, and the window manager frames it
    // around that (without one, client area and window are the same).
    const QRect client = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible) {
        window->setGeometry(client);
        window->show();
    }
    return true;
}
