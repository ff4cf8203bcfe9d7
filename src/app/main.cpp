// The program block: application object, title, main window, About dialog,
// message loop.
#include "Application.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Icons.h"
#include "ListView.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

// With TICKORA_EXIT_AFTER_FIRST_PAINT set, the program writes "painted" and
// the milliseconds since the main window was made to standard output once the list has been
// painted for the first time, then quits. Start-up benchmarks time a fresh
// process to that line; nothing changes when the variable is not set.
class FirstPaintExit : public QObject {
public:
    explicit FirstPaintExit(QWidget* list) : QObject(list), m_list(list) { m_clock.start(); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued, so it runs once this paint is done and on the screen.
            QTimer::singleShot(0, m_list, [this] {
                std::printf("painted %lld\n", static_cast<long long>(m_clock.elapsed()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget* m_list;
    QElapsedTimer m_clock;
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quarvel Works"));
    QCoreApplication::setApplicationName(QStringLiteral("Tickora"));
    Application::instance().Title = QStringLiteral("Tickora");
    QApplication::setWindowIcon(appIcon());

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    TForm1 form(arguments);
    Form1 = &form;
    TfrmAbout about;
    frmAbout = &about;
    if (qEnvironmentVariableIsSet("TICKORA_EXIT_AFTER_FIRST_PAINT"))
        form.lvMain->viewport()->installEventFilter(new FirstPaintExit(form.lvMain->viewport()));
    form.show();
    const int code = app.exec();
    frmAbout = nullptr;
    Form1 = nullptr;
    return code;
}
