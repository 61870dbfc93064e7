#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The arithmetic of the quantity stepper, apart from the widget so that it can be tested
// on its own: rounding to `maxFractionDigits` (halves up), clamping into [min, max], the
// disabled states of minus and plus, and the filtering of typed text.
struct StepperRules
{
    std::optional<double> min;
    std::optional<double> max;
    double step = 1.0;
    int maxFractionDigits = 0;

    // The model as a number: 0 when it is not one.
    static double toNumber(const QVariant &model);
    double round(double value) const;
    double clamp(double value) const;
    bool minusDisabled(double value) const;
    bool plusDisabled(double value) const;
    double minus(double value) const { return clamp(value - step); }
    double plus(double value) const { return clamp(value + step); }
    // Keeps digits and the first decimal point (none without fraction digits).
    QString sanitize(const QString &typed) const;
    // The value an edit text commits: empty gives the minimum (or 0).
    double commit(const QString &text) const;
    QString format(double value) const;
};
