#pragma once

#include <QString>

class QWidget;

// The process's taskbar identity (the explicit application user model identity on
// Windows). Nothing to do elsewhere; every failure is ignored.
class TaskbarIdentity
{
public:
    static void setForProcess(const QString &identity);
    // Clears the window's own identity and relaunch icon so the taskbar groups and pins the
    // window under the process identity.
    static void resetWindow(QWidget *window);
};
