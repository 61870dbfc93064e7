#include "support/X11Session.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `program` with stdout and stderr to /dev/null and, when `numberFd` is given, that
// descriptor as its fd 3. The child ends with this process, even when a test crashes, so no
// server outlives its run (and holds the test runner's pipes open).
pid_t spawn(const QString &program, const QList<QByteArray> &arguments, int numberFd = -1)
{
    QList<QByteArray> all{program.toLocal8Bit()};
    all += arguments;
    std::vector<char *> argv;
    for (QByteArray &argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (numberFd >= 0)
        dup2(numberFd, 3);
    for (int fd = numberFd >= 0 ? 4 : 3; fd < 1024; ++fd)
        close(fd);
    execv(argv.front(), argv.data());
    _exit(127);
}

// Whether the child still runs; one that ended is reaped and forgotten.
bool running(pid_t &pid)
{
    if (pid <= 0)
        return false;
    if (waitpid(pid, nullptr, WNOHANG) == 0)
        return true;
    pid = -1;
    return false;
}

void end(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    QElapsedTimer clock;
    clock.start();
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (clock.elapsed() > 5000) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        QThread::msleep(20);
    }
    pid = -1;
}

} // namespace

X11Session::~X11Session()
{
    stop();
}

void X11Session::stop()
{
    end(m_windowManager);
    end(m_server);
}

bool X11Session::start(const QSize &screen)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString manager = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (server.isEmpty() || manager.isEmpty() || xprop.isEmpty()) {
        m_why = QStringLiteral("Xvfb, openbox or xprop is not installed");
        return false;
    }

    // The server writes its display number to this pipe once it listens.
    int numberPipe[2];
    if (pipe(numberPipe) != 0) {
        m_why = QStringLiteral("no pipe");
        return false;
    }
    const QByteArray size = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()).toLatin1();
    m_server = spawn(server, {"-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp"}, numberPipe[1]);
    close(numberPipe[1]);
    // Both waits last as long as their program runs: a loaded machine may take long to start
    // them, and CTest's time limit bounds the test as a whole.
    QByteArray number;
    while (running(m_server) && !number.endsWith('\n')) {
        pollfd wait{numberPipe[0], POLLIN, 0};
        if (poll(&wait, 1, 200) <= 0)
            continue;
        char chunk[16];
        const ssize_t read = ::read(numberPipe[0], chunk, sizeof chunk);
        if (read <= 0)
            break;
        number.append(chunk, read);
    }
    close(numberPipe[0]);
    if (!number.endsWith('\n')) {
        m_why = QStringLiteral("the X server did not start");
        stop();
        return false;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    qputenv("DISPLAY", m_display.toLatin1());

    m_windowManager = spawn(manager, {"--sm-disable"});
    while (running(m_windowManager) && !windowManagerReady())
        QThread::msleep(50);
    if (!windowManagerReady()) {
        m_why = QStringLiteral("the window manager did not start");
        stop();
        qunsetenv("DISPLAY");
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

bool X11Session::windowManagerReady() const
{
    // A window manager that manages the screen names its check window on the root window.
    const QByteArray command = "xprop -display " + m_display.toLatin1() + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
    FILE *pipe = popen(command.constData(), "r");
    if (!pipe)
        return false;
    QByteArray output;
    char chunk[256];
    while (size_t read = fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, qsizetype(read));
    pclose(pipe);
    return output.contains("window id");
}
