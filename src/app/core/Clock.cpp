/*
 * Holds one process-wide clock pointer and formats local time stamps from whichever clock it
 * yields.
 */
#include "app/core/Clock.h"

#include <atomic>

namespace {

const SystemClock systemClock;
std::atomic<const Clock *> installed{nullptr};

} // namespace

const Clock &Clock::current()
{
    const Clock *clock = installed.load(std::memory_order_acquire);
    return clock ? *clock : systemClock;
}

void Clock::setCurrent(const Clock *clock)
{
    // Pairs with the acquire load in current(): a thread that sees the pointer sees the clock
    // fully built.
    installed.store(clock, std::memory_order_release);
}

namespace stamp {

QString localDateTime(const QDateTime &when)
{
    return when.toLocalTime().toString(QLatin1String(kDateTimeFormat));
}

QString nowLocal()
{
    return localDateTime(Clock::current().now());
}

QString todayLocal()
{
    return Clock::current().now().toLocalTime().toString(QLatin1String(kDateFormat));
}

} // namespace stamp
