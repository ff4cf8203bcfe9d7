/*
 * Funnels exceptions that reach the event loop into one reporting path and answers questions about
 * the running program. GuardedApplication::notify catches what an event handler throws and passes
 * it to the shared Application instance, which turns a foreign exception into an Exception and
 * hands it to OnException, or to the standard error box when no handler is set. The top-most
 * methods work as a pair through a shared list of windows.
 */
#include "widgets/Application.h"

#include "core/ProgramIdentity.h"
#include "widgets/MessageDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

QString demangledName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free, not
    // delete. When demangling fails, the raw type name is used instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

// A library exception carried into our hierarchy, keeping its class name.
class ForeignException : public Exception {
public:
    ForeignException(QString message, QString className)
        : Exception(std::move(message)), m_className(std::move(className))
    {
    }
    QString ClassName() const override { return m_className; }

private:
    QString m_className;
};

} // namespace

// _Exit ends the process without running destructors or atexit handlers.
Application::Application() : Halt([](int code) { std::_Exit(code); }) {}

Application& Application::instance()
{
    static Application app;
    return app;
}

QString Application::ExeName() const { return QCoreApplication::applicationFilePath(); }

QString Application::ExeDir() const
{
    QString dir = QCoreApplication::applicationDirPath();
    // "/opt/app" becomes "/opt/app/", while a root folder "/" already ends in a slash and stays as
    // it is.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

void Application::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Application::HandleException(QObject* sender, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        // Silent by design.
    } catch (const Exception& e) {
        HandleException(sender, e);
    } catch (const std::exception& e) {
        // typeid on the reference gives the thrown object's dynamic type, so a std::out_of_range
        // is not reported as std::exception.
        HandleException(sender, ForeignException(QString::fromLocal8Bit(e.what()), demangledName(typeid(e))));
    } catch (...) {
        HandleException(sender, ForeignException(QCoreApplication::translate("Application", "Unknown exception"),
                                                 QStringLiteral("?")));
    }
}

void Application::HandleException(QObject* sender, const Exception& error)
{
    // Repeated here because this overload can also be called directly, without the filter above.
    if (dynamic_cast<const EAbort*>(&error))
        return;
    // The handler itself must never let anything escape into the event loop.
    try {
        if (OnException)
            OnException.handler(sender, error);
        else
            ShowException(error);
    } catch (...) {
    }
}

void Application::ShowException(const Exception& error)
{
    QString message = error.Message();
    if (!message.isEmpty() && !message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.');
    MessageDlg(message, dkError, dbOK);
}

void Application::NormalizeTopMosts()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) {
            m_normalized.append(w);
            w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
            // Changing a window flag hides the widget, so it must be shown again.
            w->show();
        }
    }
}

void Application::RestoreTopMosts()
{
    // Emptying the list first makes a second call do nothing; windows destroyed meanwhile have
    // become null and are skipped.
    const auto windows = std::exchange(m_normalized, {});
    for (const QPointer<QWidget>& w : windows) {
        if (w) {
            w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            w->show();
        }
    }
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Application::instance().HandleException(receiver, std::current_exception());
        return false;
    }
}

void setProgramIdentity()
{
    QCoreApplication::setOrganizationName(kMakerName);
    QCoreApplication::setApplicationName(kProductName);
    Application::instance().Title = kProductName;
}
