// The host with a plain page, for tests that need real processes. It reports on standard
// output what happens to its main window. Options:
//   --minimized       the window minimises itself once it is up;
//   --close-with-job  a bridge is started and a print job taken, then the window closes; the
//                     job ends 1.5 s later;
//   --fail-page       the page cannot be built.
#include "host/BridgeHandle.h"
#include "host/BridgeState.h"
#include "host/HostBridge.h"
#include "host/start/NativeHost.h"
#include "host/PrintJobGuard.h"
#include "host/dispatch/CommandDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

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
        if (event->type() == QEvent::WindowStateChange)
            report(static_cast<QWidget *>(watched)->isMinimized() ? "state minimized" : "state normal");
        return false;
    }
};

class ReportingBridge : public BridgeHandle
{
public:
    void stop() override { report("bridge stopped"); }
};

void closeWithJob(QWidget *window, HostBridge &bridge)
{
    // Started the way the bridge module will start it: through its command.
    bridge.dispatcher().setHandler(QStringLiteral("wa_bridge_start"),
                                   [](const CommandArgs &, const CommandDispatcher::HostArgs &host) -> QJsonValue {
                                       host.state.put(std::make_unique<ReportingBridge>());
                                       return QJsonValue::Null;
                                   });
    bridge.invoke(QStringLiteral("wa_bridge_start"));
    auto *job = new PrintJobGuard;
    window->close();
    report("window closed");
    QTimer::singleShot(1500, qApp, [job] {
        report("job done");
        delete job;
    });
}

} // namespace

int main(int argc, char *argv[])
{
    const QString option = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    return NativeHost::run(argc, argv, [option](HostBridge &bridge) -> QWidget * {
        if (option == QLatin1String("--fail-page"))
            throw std::runtime_error("the page has no database");
        auto *page = new QLabel(QStringLiteral("test host"));
        QTimer::singleShot(0, page, [page, option, &bridge] {
            QWidget *window = page->window();
            window->installEventFilter(new WindowWatcher(window));
            if (option == QLatin1String("--minimized"))
                window->showMinimized();
            QTimer::singleShot(50, window, [window, option, &bridge] {
                report("ready");
                if (option == QLatin1String("--close-with-job"))
                    closeWithJob(window, bridge);
            });
        });
        return page;
    });
}
