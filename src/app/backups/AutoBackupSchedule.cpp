/*
 * Works out when a backup was last supposed to happen and compares that with the last run. There
 * is no list of missed moments: after a long pause only the latest counts, so one backup catches
 * up.
 */
#include "app/backups/AutoBackupSchedule.h"

#include <QStringList>

namespace autobackup {

namespace {

int part(const QStringList &parts, int index)
{
    bool ok = false;
    const int value = parts.value(index).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// A local wall-clock moment; a time that the clock skips (the spring change) is moved on by
// the size of the gap, as a wall clock reading would be.
QDateTime localMoment(const QDate &date, int hour, int minute)
{
    const QDateTime moment(date, QTime(hour, minute));
    if (moment.isValid())
        return moment;
    // For 02:30 on a day that jumps from 02:00 to 03:00, midnight plus two and a half hours reads
    // 03:30.
    return QDateTime(date, QTime(0, 0)).addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
}

} // namespace

QDateTime latestScheduledMoment(const QString &schedule, const QString &time, const QDateTime &now)
{
    const QStringList parts = time.split(u':');
    const int hour = part(parts, 0);
    const int minute = part(parts, 1);
    const QDate today = now.toLocalTime().date();
    QDate start = today;
    // Back to Monday: on a Wednesday (day 3) this adds -2 days.
    if (schedule == QLatin1String("weekly"))
        start = today.addDays(1 - today.dayOfWeek());
    else if (schedule == QLatin1String("monthly"))
        start = QDate(today.year(), today.month(), 1);
    QDateTime moment = localMoment(start, hour, minute);
    if (moment > now) {
        if (schedule == QLatin1String("weekly"))
            start = start.addDays(-7);
        else if (schedule == QLatin1String("monthly"))
            start = start.addMonths(-1);
        else
            start = start.addDays(-1);
        // Rebuilt from the date instead of subtracting hours, so the wall-clock time holds across
        // a clock change.
        moment = localMoment(start, hour, minute);
    }
    return moment;
}

bool isAutoBackupDue(const QString &schedule, const QString &time, const QDateTime &lastRun, const QDateTime &now)
{
    if (!lastRun.isValid())
        return true;
    return lastRun < latestScheduledMoment(schedule, time, now);
}

} // namespace autobackup
