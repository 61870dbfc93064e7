#include "host/start/NativeHost.h"

#include "host/AppContext.h"
#include "host/BridgeState.h"
#include "host/HostBridge.h"
#include "host/PrintJobGuard.h"
#include "host/StartupError.h"
#include "host/btprint/BtPrintService.h"
#include "host/config/AppPaths.h"
#include "host/dispatch/CommandDispatcher.h"
#include "host/dispatch/HostEvents.h"
#include "host/platform/MotionPreference.h"
#include "host/start/platform/TaskbarIdentity.h"
#include "host/print/PrintCommands.h"
#include "host/print/engine/PrintQueue.h"
#include "host/services/FsService.h"
#include "host/services/HostServices.h"
#include "host/services/HttpService.h"
#include "host/services/OpenerService.h"
#include "host/services/SingleInstance.h"
#include "host/services/SqlHostService.h"
#include "host/share/ShareService.h"
#include "host/whatsapp/BridgeCommands.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <cstdio>

namespace {

void writeLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// A second start: un-minimise, show and focus the main window; nothing when it is gone.
void bringForward(QMainWindow *window)
{
    if (!window)
        return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

QMainWindow *openMainWindow(const AppContext &context, const NativeHost::PageFactory &pageFactory, HostBridge &bridge)
{
    const WindowConfig *config = context.config.window(NativeHost::MainWindowLabel);
    if (!config)
        throw StartupError(QStringLiteral("building the application failed: no window %1 is configured")
                               .arg(NativeHost::MainWindowLabel));
    QWidget *page = nullptr;
    try {
        page = pageFactory ? pageFactory(bridge) : nullptr;
    } catch (const std::exception &error) {
        throw StartupError(QStringLiteral("building the application failed: %1").arg(QString::fromUtf8(error.what())));
    }
    if (!page)
        throw StartupError(QStringLiteral("building the application failed: the page could not be made"));

    auto *window = new QMainWindow;
    window->setObjectName(config->label);
    // A closed main window is gone for good, as the second-start rule expects.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(config->title);
    window->resize(config->width, config->height);
    window->setCentralWidget(page);
    if (config->maximized)
        window->showMaximized();
    else
        window->show();
    return window;
}

// Runs once the configured windows exist.
void onSetup(const QElapsedTimer &started, QMainWindow *window)
{
    writeLine(QStringLiteral("[startup] native init -> window ready in %1 ms").arg(started.elapsed()));
    if (window)
        TaskbarIdentity::resetWindow(window);
}

} // namespace

int NativeHost::run(int &argc, char **argv, const PageFactory &pageFactory)
{
    QElapsedTimer started;
    started.start();
    TaskbarIdentity::setForProcess(TaskbarIdentityText);

    QApplication application(argc, argv);
    const AppConfig &config = AppConfig::get();
    QApplication::setApplicationName(config.productName);
    QApplication::setApplicationVersion(config.version);
    // Both folders are the owner's only from the first start, before the lock, the database
    // or local storage would make them with the default modes. A failure shows later, where
    // the database or a file is opened.
    AppPaths::ensureCreated();

    QPointer<QMainWindow> mainWindow;
    try {
        HostServices services;
        auto &single = services.add(std::make_unique<SingleInstance>(
            config.identifier, AppPaths::localDataDir(),
            [&mainWindow](const QStringList &, const QString &) { bringForward(mainWindow); }));
        switch (single.start(QCoreApplication::arguments(), QDir::currentPath())) {
        case SingleInstance::Outcome::HandedOver:
            return 0;
        case SingleInstance::Outcome::Failed:
            throw StartupError(single.error());
        case SingleInstance::Outcome::Primary:
            break;
        }
        services.add(std::make_unique<SqlHostService>());
        const FsService &files = services.add(std::make_unique<FsService>(config));
        services.add(std::make_unique<HttpService>(
            QDir(AppPaths::localDataDir()).filePath(QStringLiteral(".cookies")),
            [&config](const QUrl &url) { return config.allowsHttpUrl(url); }));
        services.add(std::make_unique<OpenerService>(config, files));
        services.add(std::make_unique<BtPrintService>());
        services.add(std::make_unique<ShareService>());

        BridgeState bridgeState;
        HostEvents events;
        // Declared before the dispatcher: its workers wait on print jobs, so the queue must
        // outlive them.
        PrintQueue printQueue;
        CommandDispatcher dispatcher(bridgeState);
        PrintCommands::install(dispatcher, printQueue);
        BtPrintService::install(dispatcher);
        ShareService::install(dispatcher);
        BridgeCommands::install(dispatcher, events);
        HostBridge bridge(dispatcher, events, &services);

        const AppContext context = AppContext::buildOnThread();
        mainWindow = openMainWindow(context, pageFactory, bridge);
        onSetup(started, mainWindow);
        // Later starts are received once the window is up; one that comes sooner keeps trying
        // for a few seconds. Not being able to receive them still ends the program.
        if (!single.listen())
            throw StartupError(single.error());
        // The page asks for it when it boots; the answer comes from another program, which
        // is started only now so that it does not compete with the window for the processor.
        SystemMotionPreference::prefetch();
        // The default icon until the page sets the one of its colour, once the window is up.
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(context.defaultIcon())));

        PrintJobGuard::installQuitRule(application);
        // The exit event: the bridge process must not outlive the program.
        QObject::connect(&application, &QCoreApplication::aboutToQuit, [&bridgeState] { bridgeState.stop(); });
        const int code = QApplication::exec();
        delete mainWindow.data();
        return code;
    } catch (const StartupError &error) {
        delete mainWindow.data();
        writeLine(QStringLiteral("quvenda: %1").arg(QString::fromUtf8(error.what())));
        return FatalExitCode;
    }
}
