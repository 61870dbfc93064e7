// The host with a plain page that reports its main window's state changes and readiness on
// standard output. With "--minimized" the window minimises itself first.
#include "host/NativeHost.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {

void report(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class WindowWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::WindowStateChange)
            report(window->isMinimized() ? "state minimized" : "state normal");
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const bool minimized = argc > 1 && qstrcmp(argv[1], "--minimized") == 0;
    return NativeHost::run(argc, argv, [minimized](HostBridge &) -> QWidget * {
        auto *page = new QLabel(QStringLiteral("test host"));
        QTimer::singleShot(0, page, [page, minimized] {
            QWidget *window = page->window();
            window->installEventFilter(new WindowWatcher(window));
            if (minimized)
                window->showMinimized();
            QTimer::singleShot(50, page, [] { report("ready"); });
        });
        return page;
    });
}
