#pragma once

#include <QDateTime>
#include <QString>

// The texts of the dashboard's banner: the greeting by the local hour and the date.
class DashboardBanner
{
public:
    // The message key: before 12 "Good Morning", before 18 "Good Afternoon", else "Good Evening".
    static const char *greetingKey(int hour);
    // The greeting translated, followed by "، " and the first word of the name when there is one.
    static QString greeting(const QDateTime &now, const QString &userName);
    // Weekday "، " day month year in the interface language ("ar" or "en").
    static QString dateLine(const QDate &day, const QString &locale);
};
