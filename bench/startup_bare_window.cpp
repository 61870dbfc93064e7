// The bare minimum the start-up benchmarks compare with: a Qt program that opens one
// maximized window and reports the same lines (window ready; first frame painted, on the
// logging category "quvenda.startup" as the program does).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

Q_LOGGING_CATEGORY(lcBareStartup, "quvenda.startup", QtWarningMsg)

namespace {

class FirstFrame : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [] { qCInfo(lcBareStartup, "[startup] first page painted"); });
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer started;
    started.start();
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(800, 600);
    auto *page = new QWidget(&window);
    FirstFrame probe;
    page->installEventFilter(&probe);
    window.setCentralWidget(page);
    window.showMaximized();
    std::fprintf(stderr, "[startup] native init -> window ready in %lld ms\n", static_cast<long long>(started.elapsed()));
    std::fflush(stderr);
    return QApplication::exec();
}
