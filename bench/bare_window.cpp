// The reference for startup_bench: a bare Qt window with what the program's
// window has at its first paint (a menu bar, a tool bar, a list and a status
// bar) and nothing of the program's own. It writes "painted" once the list
// is first painted and ends, as the program does with
// TICKORA_EXIT_AFTER_FIRST_PAINT set.
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringListModel>
#include <QTimer>
#include <QToolBar>
#include <cstdio>

namespace {

class FirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, [] {
                std::printf("painted\n");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    for (const char* name : {"&File", "&Edit", "&View", "&Tools", "&Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(name));
        for (int i = 0; i < 6; ++i)
            menu->addAction(QStringLiteral("Command %1").arg(i + 1));
    }
    QToolBar* tools = window.addToolBar(QStringLiteral("Tools"));
    for (int i = 0; i < 8; ++i)
        tools->addAction(QStringLiteral("Button %1").arg(i + 1));
    QStringListModel model;
    auto* list = new QListView;
    list->setModel(&model);
    window.setCentralWidget(list);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("0 checked of 0")));
    list->viewport()->installEventFilter(new FirstPaint(list));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
