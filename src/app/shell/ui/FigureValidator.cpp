/*
 * Judges each state of a number field's text, first by its shape and then by its size.
 */
#include "app/shell/ui/FigureValidator.h"

#include <QRegularExpression>

#include <cmath>

FigureValidator::FigureValidator(int decimals, bool allowNegative, double maximum, QObject *parent)
    : QValidator(parent), m_decimals(decimals), m_allowNegative(allowNegative), m_maximum(maximum)
{
}

QValidator::State FigureValidator::validate(QString &input, int &) const
{
    const QString sign = m_allowNegative ? QStringLiteral("-?") : QString();
    const QString fraction = m_decimals > 0 ? QStringLiteral("(\\.\\d{0,%1})?").arg(m_decimals) : QString();
    // Two decimals with negatives give ^-?\d*(\.\d{0,2})?$, so "12." and ".5" fit but "1.234" does
    // not.
    const QRegularExpression shape(QStringLiteral("^") + sign + QStringLiteral("\\d*") + fraction + QStringLiteral("$"));
    if (!shape.match(input).hasMatch())
        return Invalid;
    const QString digits = input.trimmed();
    // Not a number yet, but typing on can make it one, so it must not be refused.
    if (digits.isEmpty() || digits == QLatin1String("-") || digits == QLatin1String(".") || digits == QLatin1String("-."))
        return Intermediate;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    // fabs applies the one bound to both signs.
    if (!ok || !std::isfinite(value) || std::fabs(value) > m_maximum)
        return Invalid;
    return Acceptable;
}
