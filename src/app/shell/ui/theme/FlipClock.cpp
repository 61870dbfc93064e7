/*
 * Shows the current time in a label and rewrites it once a second from the application's Clock.
 * The text comes from a static formatter that depends on its arguments alone, and the locale is
 * read again at each tick.
 */
#include "app/shell/ui/theme/FlipClock.h"

#include "app/core/Clock.h"
#include "app/i18n/Translator.h"

#include <QTime>

FlipClock::FlipClock(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("flipClock"));
    setAlignment(Qt::AlignCenter);
    setLayoutDirection(Qt::LeftToRight);
    auto refresh = [this] {
        // The leading left-to-right mark is the first strong character, so an Arabic marker cannot
        // turn the line around.
        setText(QStringLiteral("\u200E") + format(Clock::current().now().time(), Translator::instance().locale()));
    };
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, refresh);
    m_tick.start();
    // The first timeout comes a second later, so the label is filled at once.
    refresh();
}

QString FlipClock::format(const QTime &time, const QString &locale)
{
    const bool pm = time.hour() >= 12;
    const bool arabic = locale == QLatin1String("ar");
    // Hours 0 and 12 both show as 12: 00:05:09 gives "12 : 05 : 09  AM" and 13:05:09 gives "01 :
    // 05 : 09  PM".
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1 : %2 : %3  %4")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(arabic ? (pm ? QStringLiteral("م") : QStringLiteral("ص")) : (pm ? QStringLiteral("PM") : QStringLiteral("AM")));
}
