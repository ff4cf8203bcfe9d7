#include "desktop/WindowFrame.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

const QString kPendingName = QStringLiteral("tkFramedPlacement");

// The window's native window, once it has one.
QWindow* nativeWindow(const QWidget* window)
{
    QWindow* handle = window->windowHandle();
    return handle && handle->handle() ? handle : nullptr;
}

// Runs a window's pending placement when its native window is first exposed:
// by then the window manager has framed it and the frame's size is known.
class FramedPlacement : public QObject {
public:
    explicit FramedPlacement(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(kPendingName);
        window->installEventFilter(this);
        watchNativeWindow();
    }

    void setPlace(std::function<void()> place) { m_place = std::move(place); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_window) {
            // Made (or made again) for showing: follow the new native window.
            if (e->type() == QEvent::Show || e->type() == QEvent::WinIdChange)
                watchNativeWindow();
        } else if (watched == m_native && e->type() == QEvent::Expose && m_native->isExposed()) {
            const std::function<void()> place = std::move(m_place);
            setObjectName(QString()); // done: a later placement starts afresh
            m_window->removeEventFilter(this);
            m_native->removeEventFilter(this);
            deleteLater();
            if (place)
                place();
        }
        return false;
    }

private:
    void watchNativeWindow()
    {
        QWindow* native = nativeWindow(m_window);
        if (native == m_native)
            return;
        if (m_native)
            m_native->removeEventFilter(this);
        m_native = native;
        if (m_native)
            m_native->installEventFilter(this);
    }

    QWidget* m_window;
    QPointer<QWindow> m_native;
    std::function<void()> m_place;
};

} // namespace

QRect outerGeometry(const QWidget* window)
{
    if (const QWindow* native = nativeWindow(window))
        return native->frameGeometry();
    return window->frameGeometry();
}

void setOuterGeometry(QWidget* window, const QRect& outer)
{
    QWindow* native = nativeWindow(window);
    if (!native) {
        // Before the native window exists Qt keeps a move as the frame's position.
        window->resize(outer.size());
        window->move(outer.topLeft());
        return;
    }
    const QMargins frame = native->frameMargins();
    if (!frame.isNull() || native->isExposed()) {
        // The frame is known (or there is none): the client area is what it leaves.
        window->setGeometry(outer.marginsRemoved(frame));
        return;
    }
    // Not framed yet: the window manager is asked to put the frame's corner
    // there; the size waits for the frame to be known.
    window->setGeometry(outer);
    native->setFramePosition(outer.topLeft());
}

void moveOuter(QWidget* window, const QPoint& topLeft)
{
    setOuterGeometry(window, QRect(topLeft, outerGeometry(window).size()));
}

void placeWhenFramed(QWidget* window, std::function<void()> place)
{
    auto* pending =
        static_cast<FramedPlacement*>(window->findChild<QObject*>(kPendingName, Qt::FindDirectChildrenOnly));
    place();
    const QWindow* native = nativeWindow(window);
    if (native && native->isExposed()) {
        delete pending;
        return;
    }
    if (!pending)
        pending = new FramedPlacement(window);
    pending->setPlace(std::move(place));
}
