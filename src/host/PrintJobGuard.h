#pragma once

class QGuiApplication;

// Keeps the process alive while a print job runs: the application quits when the last
// window is gone and no guard is left. A guard is movable, counts once, and may be released
// on any thread.
class PrintJobGuard
{
public:
    PrintJobGuard();
    ~PrintJobGuard();
    PrintJobGuard(PrintJobGuard &&other) noexcept;
    PrintJobGuard &operator=(PrintJobGuard &&other) noexcept;
    PrintJobGuard(const PrintJobGuard &) = delete;
    PrintJobGuard &operator=(const PrintJobGuard &) = delete;

    void release();
    static int activeJobs();

    // Replaces Qt's quit-on-last-window rule by "no window and no job left".
    static void installQuitRule(QGuiApplication &application);
    // True when no visible primary window is left.
    static bool noWindowLeft();

private:
    bool m_held = false;
};
