#pragma once
// The application object: title, executable, pending-message processing and
// the exception event through which every unhandled error is reported.
#include "core/Exceptions.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// An exception event: the handler and the object it belongs to, so an owner
// can tell whether the installed handler is still its own.
struct ExceptionEvent {
    std::function<void(QObject* sender, const Exception& e)> handler;
    const void* owner = nullptr;
    explicit operator bool() const { return static_cast<bool>(handler); }
};

class Application {
public:
    static Application& instance();

    QString Title;

    // Full path of the running executable, and its folder with a trailing '/'.
    QString ExeName() const;
    QString ExeDir() const;

    // Lets the event loop dispatch what is pending (paints, timers, input).
    void ProcessMessages();

    // The exception event. Empty: the standard error box (ShowException).
    ExceptionEvent OnException;

    // Reports an exception that escaped an event handler of `sender`
    // (nullptr when the sender is no component). EAbort is never reported;
    // a std::exception is reported with its demangled class name.
    void HandleException(QObject* sender, std::exception_ptr error);
    void HandleException(QObject* sender, const Exception& error);
    // The standard error box: the message in an error dialog with OK.
    void ShowException(const Exception& error);

    // Top-most windows step out of the top-most band while a modal error box shows.
    void NormalizeTopMosts();
    void RestoreTopMosts();

    // Ends the program at once (exit code); replaceable so tests can observe it.
    std::function<void(int)> Halt;

private:
    Application();
    QList<QPointer<QWidget>> m_normalized;
};

// Gives the application object the maker's and the product's names and the
// program's title.
void setProgramIdentity();

// Calls a handler with the signal's arguments, or with none when it takes none.
// A template of its own, so clang checks only the call that is made.
template <class F, class... Args>
void callHandler(const F& f, Args&&... args)
{
    if constexpr (std::is_invocable_v<const F&, Args...>)
        f(std::forward<Args>(args)...);
    else
        f(); // a handler that takes none of the signal's arguments
}

// Turns any exception escaping `f` into a call of Application::HandleException,
// so nothing ever unwinds through Qt. Every event handler is connected through it.
template <class F>
auto guarded(QObject* sender, F f)
{
    return [sender = QPointer<QObject>(sender), f = std::move(f)](auto&&... args) {
        try {
            callHandler(f, std::forward<decltype(args)>(args)...);
        } catch (...) {
            Application::instance().HandleException(sender.data(), std::current_exception());
        }
    };
}

// Runs f now, reporting what escapes it as an unhandled exception of `sender`.
template <class F>
void runGuarded(QObject* sender, F&& f)
{
    try {
        f();
    } catch (...) {
        Application::instance().HandleException(sender, std::current_exception());
    }
}

// QApplication that reports exceptions escaping virtual event handlers
// instead of letting them unwind through the event loop, and presents the
// program's own widgets to screen readers (Accessibility.h).
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
