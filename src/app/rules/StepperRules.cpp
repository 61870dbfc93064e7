/*
 * Turns typed or stepped quantities into bounded ones: commit filters the text through sanitize
 * and parses it, and commit, plus and minus all finish in clamp, which rounds last.
 */
#include "app/rules/StepperRules.h"

#include "app/core/Numbers.h"

#include <cmath>

double StepperRules::toNumber(const QVariant &model)
{
    if (!model.isValid() || model.isNull())
        return 0.0;
    bool ok = false;
    const double value = model.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

double StepperRules::round(double value) const
{
    return num::roundHalfUp(value, qMax(0, maxFractionDigits));
}

double StepperRules::clamp(double value) const
{
    // NaN would pass both comparisons below unchanged, so it is replaced first.
    if (!std::isfinite(value))
        value = min.value_or(0.0);
    if (min && value < *min)
        value = *min;
    if (max && value > *max)
        value = *max;
    return round(value);
}

bool StepperRules::minusDisabled(double value) const
{
    if (!min)
        return false;
    // With min 0.5 and step 1, a value of 1 would step to 0, under the minimum, so minus is
    // disabled. With min 0 it stays enabled at 0.5, and clamp stops the step at 0.
    return value <= *min || (*min > 0 && round(value - step) < *min);
}

bool StepperRules::plusDisabled(double value) const
{
    return max && value >= *max;
}

QString StepperRules::sanitize(const QString &typed) const
{
    QString out;
    bool point = false;
    for (const QChar c : typed) {
        // Signs and non-ASCII digits are dropped: "-5" becomes "5", and "1.2.3" becomes "1.23"
        // when fractions are allowed.
        if (c.isDigit() && c.unicode() < 128) {
            out.append(c);
        } else if (c == QLatin1Char('.') && maxFractionDigits > 0 && !point) {
            out.append(c);
            point = true;
        }
    }
    return out;
}

double StepperRules::commit(const QString &text) const
{
    const QString clean = sanitize(text);
    if (clean.isEmpty() || clean == QLatin1String("."))
        return clamp(min.value_or(0.0));
    return clamp(clean.toDouble());
}

QString StepperRules::format(double value) const
{
    return num::shortest(round(value));
}
