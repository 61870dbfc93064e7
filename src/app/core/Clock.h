#pragma once

#include <QDateTime>
#include <QString>

// The source of "now" for every rule that stamps or compares times. Tests install a
// FakeClock so that expiry, schedules and stamps are checked without sleeping.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The clock in use: the system clock unless a test installed another one.
    static const Clock &current();
    // Installs `clock` (not owned) as the current one; nullptr restores the system clock.
    static void setCurrent(const Clock *clock);
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start) : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &when) { m_now = when; }
    void advanceSecs(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    void advanceMSecs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

// Installs a clock for the life of a scope (tests).
class ScopedClock
{
public:
    explicit ScopedClock(const Clock &clock) { Clock::setCurrent(&clock); }
    ~ScopedClock() { Clock::setCurrent(nullptr); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;
};

namespace stamp {

inline constexpr const char *kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
inline constexpr const char *kDateFormat = "yyyy-MM-dd";

// Local date-time as stored in created_at/updated_at columns: "2026-12-15 19:30:00".
QString localDateTime(const QDateTime &when);
QString nowLocal();
// Local date as stored in date columns: "2026-12-15".
QString todayLocal();

} // namespace stamp
