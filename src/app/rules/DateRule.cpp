/*
 * Reads typed dates in three fixed shapes and refuses those outside the permitted years. Parsing
 * happens in readDateTime(); read() drops the time, and inRange() holds the remaining day against
 * both bounds. problem() returns the refusal as text, while requireDay() and requireDateTime()
 * throw it, with the same values in the message.
 */
#include "app/rules/DateRule.h"

#include "app/core/AppError.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTime>

namespace {

std::optional<QDateTime> readDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Strict shapes only: QDate parses "2026-1-5" as well, which no store writes.
    if (trimmed.size() == 10) {
        const QDate day = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
        // A bare day becomes midnight, so requireDateTime() turns "2026-03-05" into "2026-03-05
        // 00:00:00".
        if (day.isValid())
            return QDateTime(day, QTime(0, 0));
        return std::nullopt;
    }
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime when = QDateTime::fromString(trimmed, QLatin1String(format));
        if (when.isValid())
            return when;
    }
    return std::nullopt;
}

} // namespace

std::optional<QDate> DateRule::read(const QString &text)
{
    const std::optional<QDateTime> when = readDateTime(text);
    if (!when)
        return std::nullopt;
    return when->date();
}

namespace {

// The values of the message that refuses a day outside the range.
QVariantMap rangeValues(const QString &field)
{
    return {{QStringLiteral("field"), field},
            {QStringLiteral("min"), DateRule::first().toString(Qt::ISODate)},
            {QStringLiteral("max"), DateRule::last().toString(Qt::ISODate)}};
}

bool inRange(const QString &text)
{
    const std::optional<QDate> day = DateRule::read(text);
    // Both end days are allowed, and since only the day is compared, "2099-12-31 23:59" still
    // passes.
    return day && *day >= DateRule::first() && *day <= DateRule::last();
}

[[noreturn]] void refuse(const QString &field)
{
    throw errorWithValues(tr_key("validate.date"), rangeValues(field), QStringLiteral("INVALID_DATE"),
                          QJsonObject{{QStringLiteral("field"), field}});
}

} // namespace

QString DateRule::problem(const QString &field, const QString &text)
{
    // Blank text is not a day, so it is reported here, whereas the require functions return early
    // for it.
    if (inRange(text))
        return {};
    return t(QStringLiteral("validate.date"), rangeValues(field));
}

QString DateRule::requireDay(const QString &field, const QString &text, const QString &blank)
{
    // The replacement is returned unchecked: neither its shape nor its range is tested.
    if (text.trimmed().isEmpty())
        return blank;
    if (!inRange(text))
        refuse(field);
    // Needs no test for an empty result, because inRange() has already read the same text
    // successfully.
    return read(text)->toString(Qt::ISODate);
}

QString DateRule::requireDateTime(const QString &field, const QString &text, const QString &blank)
{
    if (text.trimmed().isEmpty())
        return blank;
    if (!inRange(text))
        refuse(field);
    return readDateTime(text)->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
