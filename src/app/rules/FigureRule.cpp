/*
 * Turns typed or stored values into doubles and holds them against a sign and a limit. The two
 * broken() overloads decide: the QVariant one deals with blank and unreadable input, then hands
 * the number to the double one. problem() translates the outcome, while the require functions
 * throw it through refuse() or return the figure. Broken carries a key and values instead of
 * finished text, so the wording can be chosen when the message is read.
 */
#include "app/rules/FigureRule.h"

#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"

#include <QJsonObject>
#include <QLocale>

#include <cmath>

bool FigureRule::isBlank(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    return value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
}

std::optional<double> FigureRule::read(const QVariant &value)
{
    if (isBlank(value))
        return std::nullopt;
    double number = 0;
    // Types outside these cases and the two text types, booleans among them, give no number even
    // where QVariant could convert them.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble();
        break;
    default: {
        if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
            return std::nullopt;
        // Digits, a point and an exponent only: the words "inf" and "nan" are not figures.
        const QString text = value.toString().trimmed();
        // isDigit() also accepts the digits of other scripts, so the bound of 128 keeps ASCII ones
        // only. A comma fails as well: "1,000" gives no number, not 1 or 1000.
        for (const QChar c : text)
            if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
                c != QLatin1Char('+') && c != QLatin1Char('e') && c != QLatin1Char('E'))
                return std::nullopt;
        bool ok = false;
        number = QLocale::c().toDouble(text, &ok);
        if (!ok) {
            // Qt refuses a number past the double's range; it still is a number, only too large.
            const double parsed = std::strtod(text.toLatin1().constData(), nullptr);
            // "1e999" parses to infinity and is kept, so that the limit check can report it as too
            // large; malformed text such as "1-2" parses to a finite 1 and gives no number.
            if (!std::isinf(parsed))
                return std::nullopt;
            number = parsed;
        }
        break;
    }
    }
    if (std::isnan(number))
        return std::nullopt;
    return number;
}

QString FigureRule::limitText() const
{
    // The cast leaves a whole number to print, and the fixed English locale groups it with commas
    // whatever the user's language.
    return QLocale(QLocale::English).toString(qint64(limit()));
}

std::optional<FigureRule::Broken> FigureRule::broken(const QString &field, double value) const
{
    const QVariantMap named{{QStringLiteral("field"), field}};
    // NaN has to be caught first: its comparisons are all false, so it would slip past the limit
    // and the NonNegative test.
    if (std::isnan(value))
        return Broken{tr_key("validate.number"), named};
    // The upper bound holds for every sign and is itself allowed: a percentage of exactly 100
    // passes, and positive infinity stops here.
    if (value > limit())
        return Broken{tr_key("validate.max.numeric"),
                      {{QStringLiteral("field"), field}, {QStringLiteral("max"), limitText()}}};
    switch (m_sign) {
    // With the two decimals of money, 0.004 rounds to 0 and is refused, while 0.006 rounds to 0.01
    // and passes.
    case Sign::Positive:
        // Below half the rounding unit the figure would be stored, printed and totalled as 0.
        if (!(num::roundHalfUp(value, decimals()) > 0))
            return Broken{tr_key("validate.positive"), named};
        break;
    // No rounding is applied here, so -0.001 is refused; -0 passes, as it is not less than 0.
    case Sign::NonNegative:
        if (value < 0)
            return Broken{tr_key("validate.numeric"), named};
        break;
    // The lower bound mirrors the upper one, which also catches negative infinity.
    case Sign::Any:
        if (value < -limit())
            return Broken{tr_key("validate.min.numeric"),
                          {{QStringLiteral("field"), field}, {QStringLiteral("min"), QLatin1Char('-') + limitText()}}};
        break;
    }
    return std::nullopt;
}

std::optional<FigureRule::Broken> FigureRule::broken(const QString &field, const QVariant &value) const
{
    if (isBlank(value))
        return Broken{tr_key("validate.required"), {{QStringLiteral("field"), field}}};
    const std::optional<double> number = read(value);
    if (!number)
        return Broken{tr_key("validate.number"), {{QStringLiteral("field"), field}}};
    return broken(field, *number);
}

QString FigureRule::problem(const QString &field, double value) const
{
    const std::optional<Broken> found = broken(field, value);
    return found ? t(QString::fromLatin1(found->key), found->values) : QString();
}

QString FigureRule::problem(const QString &field, const QVariant &value) const
{
    const std::optional<Broken> found = broken(field, value);
    return found ? t(QString::fromLatin1(found->key), found->values) : QString();
}

double FigureRule::require(const QString &field, double value) const
{
    if (const std::optional<Broken> found = broken(field, value))
        refuse(*found, field);
    // -0 compares equal to 0, so this returns a plain 0.0 for it and leaves other figures
    // untouched.
    return value == 0 ? 0.0 : value;
}

double FigureRule::require(const QString &field, const QVariant &value) const
{
    if (const std::optional<Broken> found = broken(field, value))
        refuse(*found, field);
    // Reading a second time cannot come back empty, because broken() has just read the same value.
    const double number = *read(value);
    return number == 0 ? 0.0 : number;
}

double FigureRule::requireTitled(const char *titleKey, const QVariant &value) const
{
    // The check runs with an empty field name; the title's key then replaces it as a nested
    // message value, so that it is translated along with the rest. The error's details get the
    // title in the current language instead.
    if (std::optional<Broken> found = broken(QString(), value)) {
        found->values.insert(QStringLiteral("field"), messageValue(QString::fromLatin1(titleKey)));
        refuse(*found, t(QString::fromLatin1(titleKey)));
    }
    const double number = *read(value);
    return number == 0 ? 0.0 : number;
}

double FigureRule::requireOnLine(int line, const QString &field, double value) const
{
    // The broken rule travels inside the line message as key and values, so both parts can be read
    // in one language later.
    if (const std::optional<Broken> found = broken(field, value))
        refuse({tr_key("Line {n}: {message}"),
                {{QStringLiteral("n"), QString::number(line)},
                 {QStringLiteral("message"), messageValue(QString::fromLatin1(found->key), found->values)}}},
               field);
    return value == 0 ? 0.0 : value;
}

QString FigureRule::onLine(int line, const QString &message)
{
    // Unlike requireOnLine(), this translates at once and inserts the message as finished text.
    return t(QStringLiteral("Line {n}: {message}"), {{QStringLiteral("n"), QString::number(line)}, {QStringLiteral("message"), message}});
}

void FigureRule::refuse(const Broken &broken, const QString &field)
{
    throw errorWithValues(broken.key, broken.values, QStringLiteral("INVALID_FIGURE"),
                          QJsonObject{{QStringLiteral("field"), field}});
}
