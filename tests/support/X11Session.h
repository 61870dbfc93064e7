#pragma once

#include <QSize>
#include <QString>

#include <sys/types.h>

// A private X server (Xvfb) of a given size with a window manager (openbox) on it, for the
// screens a window manager changes: its frames, its placement, its maximising. Started before
// the application object exists, so the test's own widgets live on that display:
//
//     X11Session x11;
//     const bool real = x11.start({1366, 768});   // then DISPLAY and QT_QPA_PLATFORM point at it
//     QApplication app(argc, argv);
//
// The server picks a free display itself (-displayfd), so parallel runs do not collide; the
// start waits for the window manager's own mark on the root window, not for a fixed time.
class X11Session
{
public:
    X11Session() = default;
    X11Session(const X11Session &) = delete;
    X11Session &operator=(const X11Session &) = delete;
    ~X11Session();

    // False, with the reason in `why()`, when a tool is missing or a start failed; the
    // environment is then left as it was.
    bool start(const QSize &screen);
    QString why() const { return m_why; }
    QString display() const { return m_display; }

private:
    bool windowManagerReady() const;
    void stop();

    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    QString m_display;
    QString m_why;
};
