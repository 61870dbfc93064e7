#pragma once

#include <QWidget>

#include <functional>

class HostBridge;

// The program's main routine: start-up, single instance, the main window and the event
// loop. The host knows nothing of the application layer; the page factory builds the
// central widget of the window `main` and receives the bridge to the host.
class NativeHost
{
public:
    // Builds the page. Throwing (or returning null) is a failed start.
    using PageFactory = std::function<QWidget *(HostBridge &bridge)>;

    static constexpr int FatalExitCode = 101;
    static inline const QString TaskbarIdentityText = QStringLiteral("com.qx.quvenda.app");
    static inline const QString MainWindowLabel = QStringLiteral("main");

    // Returns the exit code: 0 after the event loop ended or when a running copy took the
    // start over, 101 after a fatal start failure (its one line is on standard error).
    static int run(int &argc, char **argv, const PageFactory &pageFactory);
};
