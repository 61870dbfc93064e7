/*
 * Counts running print jobs in an atomic shared by the guards, and quits the application once that
 * count is zero and no primary window is visible. Two events lead to the same check: the last
 * window closing and the last guard being released. Both queue it to the application's thread,
 * where windows may be inspected.
 */
#include "host/PrintJobGuard.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <atomic>
#include <utility>

namespace {

std::atomic<int> jobs{0};
QPointer<QGuiApplication> ruledApplication;

void quitWhenIdle()
{
    // Tested again here because a new job or window may have appeared while the call was queued.
    if (ruledApplication && jobs.load() == 0 && PrintJobGuard::noWindowLeft())
        QCoreApplication::quit();
}

} // namespace

PrintJobGuard::PrintJobGuard() : m_held(true)
{
    jobs.fetch_add(1);
}

PrintJobGuard::~PrintJobGuard()
{
    release();
}

PrintJobGuard::PrintJobGuard(PrintJobGuard &&other) noexcept : m_held(std::exchange(other.m_held, false)) {}

PrintJobGuard &PrintJobGuard::operator=(PrintJobGuard &&other) noexcept
{
    if (this != &other) {
        release();
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

void PrintJobGuard::release()
{
    // The flag is cleared as it is read, so a second release(), or the destructor after one, does
    // not count down twice.
    if (!std::exchange(m_held, false))
        return;
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last job.
    if (jobs.fetch_sub(1) == 1 && ruledApplication)
        QMetaObject::invokeMethod(ruledApplication.data(), quitWhenIdle, Qt::QueuedConnection);
}

int PrintJobGuard::activeJobs()
{
    return jobs.load();
}

bool PrintJobGuard::noWindowLeft()
{
    // The same windows that Qt's own last-window rule counts.
    for (const QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && !window->transientParent() && window->type() != Qt::ToolTip &&
            window->type() != Qt::Popup && window->type() != Qt::Tool && window->type() != Qt::SplashScreen)
            return false;
    }
    return true;
}

void PrintJobGuard::installQuitRule(QGuiApplication &application)
{
    ruledApplication = &application;
    application.setQuitOnLastWindowClosed(false);
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application, quitWhenIdle, Qt::QueuedConnection);
}
