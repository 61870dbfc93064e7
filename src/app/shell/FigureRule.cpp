/*
 * Reads a figure from a form value or a number and checks it against the rule's limit, sign and
 * decimals. read() turns the value into a double, problem() gives a translated message or an empty
 * text, and the require functions either return the figure or throw that message through refuse().
 * Blank, unreadable and out-of-range values each get their own message.
 */
#include "app/shell/FigureRule.h"

#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"

#include <QJsonObject>
#include <QLocale>

#include <cmath>

// Zero is not blank; text made of spaces is.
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
    // Booleans are not in the list, so true is refused and not read as 1.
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
        for (const QChar c : text)
            if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
                c != QLatin1Char('+') && c != QLatin1Char('e') && c != QLatin1Char('E'))
                return std::nullopt;
        bool ok = false;
        number = QLocale::c().toDouble(text, &ok);
        // For "1e400" strtod gives infinity, which is kept so that problem() can report it as
        // above the limit. For "1-2" it gives 1 from the leading digit, so the text is refused.
        if (!ok) {
            // Qt refuses a number past the double's range; it still is a number, only too large.
            const double parsed = std::strtod(text.toLatin1().constData(), nullptr);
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
    // The cast drops any fraction, and the English locale groups the digits: 1000000 is shown as
    // 1,000,000 in every language.
    return QLocale(QLocale::English).toString(qint64(limit()));
}

QString FigureRule::problem(const QString &field, double value) const
{
    // Comes first because comparisons with NaN are false, so it would slip past the limit checks
    // below.
    if (std::isnan(value))
        return t(QStringLiteral("validate.number"), {{QStringLiteral("field"), field}});
    if (value > limit())
        return t(QStringLiteral("validate.max.numeric"), {{QStringLiteral("field"), field}, {QStringLiteral("max"), limitText()}});
    // With decimals() at 2, Positive refuses 0.004, which rounds to 0, and accepts 0.006.
    // NonNegative does not round: it accepts 0 and refuses -0.001.
    switch (m_sign) {
    case Sign::Positive:
        // Below half the rounding unit the figure would be stored, printed and totalled as 0.
        if (!(num::roundHalfUp(value, decimals()) > 0))
            return t(QStringLiteral("validate.positive"), {{QStringLiteral("field"), field}});
        break;
    case Sign::NonNegative:
        if (value < 0)
            return t(QStringLiteral("validate.numeric"), {{QStringLiteral("field"), field}});
        break;
    case Sign::Any:
        if (value < -limit())
            return t(QStringLiteral("validate.min.numeric"),
                     {{QStringLiteral("field"), field}, {QStringLiteral("min"), QLatin1Char('-') + limitText()}});
        break;
    }
    return {};
}

QString FigureRule::problem(const QString &field, const QVariant &value) const
{
    if (isBlank(value))
        return t(QStringLiteral("validate.required"), {{QStringLiteral("field"), field}});
    const std::optional<double> number = read(value);
    if (!number)
        return t(QStringLiteral("validate.number"), {{QStringLiteral("field"), field}});
    return problem(field, *number);
}

double FigureRule::require(const QString &field, double value) const
{
    const QString message = problem(field, value);
    if (!message.isEmpty())
        refuse(message, field);
    // Turns -0.0 into plain 0.0, so no minus sign is carried along. Other figures are returned as
    // given, not rounded.
    return value == 0 ? 0.0 : value;
}

double FigureRule::require(const QString &field, const QVariant &value) const
{
    const QString message = problem(field, value);
    if (!message.isEmpty())
        refuse(message, field);
    // The dereference holds because problem() has already refused every value for which read()
    // gives none.
    const double number = *read(value);
    return number == 0 ? 0.0 : number;
}

double FigureRule::requireOnLine(int line, const QString &field, double value) const
{
    const QString message = problem(field, value);
    // The line number goes into the message; the error's field entry stays the bare field name.
    if (!message.isEmpty())
        refuse(onLine(line, message), field);
    return value == 0 ? 0.0 : value;
}

QString FigureRule::onLine(int line, const QString &message)
{
    return t(QStringLiteral("Line {n}: {message}"), {{QStringLiteral("n"), QString::number(line)}, {QStringLiteral("message"), message}});
}

void FigureRule::refuse(const QString &message, const QString &field)
{
    // Always throws, which is why the callers go straight on to their return.
    throw AppError(message, QStringLiteral("INVALID_FIGURE"), QJsonObject{{QStringLiteral("field"), field}});
}
