#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The one rule every figure a store writes passes, the same on both engines: a finite number
// within what a shop's books hold (money at most 10^12 in magnitude, quantities and rates at
// most 10^9), not negative where the business has no negative, and for a positive figure at
// least half its rounding unit, so it never rounds to nothing. A figure that breaks the rule is
// refused with the field's translated message, which states the bound; nothing is turned into 0.
class FigureRule
{
public:
    // Percent: shares, rates and discounts of a whole, at most 100.
    enum class Kind { Money, Quantity, Percent };
    enum class Sign { Any, NonNegative, Positive };

    static constexpr double MoneyLimit = 1e12;
    static constexpr double QuantityLimit = 1e9;
    static constexpr double PercentLimit = 100;
    // The rounding units: cents for money, what the till keeps of a quantity.
    static constexpr int MoneyDecimals = 2;
    static constexpr int QuantityDecimals = 4;

    constexpr FigureRule(Kind kind, Sign sign) : m_kind(kind), m_sign(sign) {}
    // Prices, costs, totals and amounts: not negative unless told.
    static constexpr FigureRule money(Sign sign = Sign::NonNegative) { return {Kind::Money, sign}; }
    // Counted or weighed goods: above zero unless told.
    static constexpr FigureRule quantity(Sign sign = Sign::Positive) { return {Kind::Quantity, sign}; }
    // Percentages of a whole: 0 to 100 unless told.
    static constexpr FigureRule percent(Sign sign = Sign::NonNegative) { return {Kind::Percent, sign}; }

    Kind kind() const { return m_kind; }
    Sign sign() const { return m_sign; }
    double limit() const
    {
        return m_kind == Kind::Money ? MoneyLimit : m_kind == Kind::Percent ? PercentLimit : QuantityLimit;
    }
    int decimals() const { return m_kind == Kind::Money ? MoneyDecimals : QuantityDecimals; }

    // Whether a typed or stored value holds nothing: null, invalid or blank text.
    static bool isBlank(const QVariant &value);
    // The number a typed or stored value holds: numbers as they are, text trimmed and read
    // with "." as the decimal point. Blank, text that is not a number and NaN give no number;
    // infinities are numbers here (the rule refuses them as out of range).
    static std::optional<double> read(const QVariant &value);

    // The translated message naming `field` (its translated title) when `value` breaks the
    // rule, else an empty text.
    QString problem(const QString &field, double value) const;
    // The same for a typed or stored value; a blank one is refused as required.
    QString problem(const QString &field, const QVariant &value) const;

    // The figure as it is to be stored (-0 as 0). Throws AppError, code INVALID_FIGURE, with
    // problem()'s message and the field in its details, when the figure breaks the rule.
    double require(const QString &field, double value) const;
    double require(const QString &field, const QVariant &value) const;
    // The same for a field named by its message key: the refusal names it in whichever
    // language the message is read in.
    double requireTitled(const char *titleKey, const QVariant &value) const;
    // The same, the message led by the document line it stands on (numbered from 1).
    double requireOnLine(int line, const QString &field, double value) const;

    // "Line 3: {message}", translated.
    static QString onLine(int line, const QString &message);
    // The bound as the messages write it: "1,000,000,000,000".
    QString limitText() const;

    // A broken rule as its message-table key and values, for a caller that keeps the message
    // to show later (a form's field, a line of a restore's refusal).
    struct Broken
    {
        const char *key;
        QVariantMap values;
    };
    std::optional<Broken> broken(const QString &field, double value) const;
    std::optional<Broken> broken(const QString &field, const QVariant &value) const;

private:
    [[noreturn]] static void refuse(const Broken &broken, const QString &field);

    Kind m_kind;
    Sign m_sign;
};
