// The bare minimum the start-up benchmark compares with: a Qt program that opens one
// maximized window and reports the same line.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    QElapsedTimer started;
    started.start();
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(800, 600);
    window.showMaximized();
    std::fprintf(stderr, "[startup] native init -> window ready in %lld ms\n", static_cast<long long>(started.elapsed()));
    std::fflush(stderr);
    return QApplication::exec();
}
