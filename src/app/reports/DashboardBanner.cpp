/*
 * Makes the banner's greeting and date texts from the time, name and locale passed in, without
 * reading the clock itself.
 */
#include "app/reports/DashboardBanner.h"

#include "app/i18n/Translator.h"

#include <QLocale>
#include <QStringList>

const char *DashboardBanner::greetingKey(int hour)
{
    if (hour < 12)
        return tr_key("Good Morning");
    if (hour < 18)
        return tr_key("Good Afternoon");
    return tr_key("Good Evening");
}

QString DashboardBanner::greeting(const QDateTime &now, const QString &userName)
{
    const QString text = t(QString::fromLatin1(greetingKey(now.time().hour())));
    // simplified trims and collapses spaces, so "  shop   owner" gives "shop"; a blank name gives
    // nothing and the greeting stands alone.
    const QString first = userName.simplified().section(QLatin1Char(' '), 0, 0);
    return first.isEmpty() ? text : text + QStringLiteral("، ") + first;
}

QString DashboardBanner::dateLine(const QDate &day, const QString &locale)
{
    // Any locale other than exactly "ar" gets the English form.
    const QLocale l = locale == QLatin1String("ar") ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                                    : QLocale(QLocale::English, QLocale::UnitedStates);
    return l.dayName(day.dayOfWeek()) + QStringLiteral("، ") + l.toString(day, QStringLiteral("d MMMM yyyy"));
}
