// A program of ours that leaks on purpose, from a function called by the
// event loop once its window is shown. The sanitizer build runs it where it
// runs the program, with the same leak suppressions (tests/lsan.supp): the
// leak check must still report this leak, naming the function, or a
// suppression is hiding leaks of our own code.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

// Not inlined and not optimised away, so the report names it.
__attribute__((noinline)) void leakOnPurpose()
{
    auto* lost = new int[32];
    for (int i = 0; i < 32; ++i)
        lost[i] = i;
    asm volatile("" : : "r"(lost) : "memory");
    std::printf("leaked %d bytes\n", static_cast<int>(32 * sizeof(int)));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(200, 100);
    window.show();
    QTimer::singleShot(200, &app, [&app] {
        leakOnPurpose();
        app.quit();
    });
    return app.exec();
}
