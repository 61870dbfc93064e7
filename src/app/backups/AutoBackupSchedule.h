#pragma once

#include <QDateTime>
#include <QString>

// When an automatic backup is due, in local time.
namespace autobackup {

// The latest scheduled moment at or before `now`: "daily" (any unknown schedule too),
// "weekly" (Mondays) or "monthly" (the 1st) at the hour and minute of `time` ("hh:mm";
// a missing or non-numeric part counts as 0).
QDateTime latestScheduledMoment(const QString &schedule, const QString &time, const QDateTime &now);
// Due without a last run, or when the last run is strictly before the latest moment.
bool isAutoBackupDue(const QString &schedule, const QString &time, const QDateTime &lastRun, const QDateTime &now);

} // namespace autobackup
