#pragma once

#include <QString>
#include <QVariant>

// Number rules shared by every business rule. They follow the arithmetic the rules were
// written against (IEEE doubles, Math.round, Number#toFixed), so results match to the cent.
namespace num {

// A number typed or stored as text: blank gives 0, anything that is not a number gives
// `fallback`. Surrounding white space is ignored.
double fromText(const QString &text, double fallback = 0.0);

// A stored value of any kind as a number: null and blank give 0, non-numbers `fallback`.
double fromValue(const QVariant &value, double fallback = 0.0);

// Rounds halves up on the double itself: floor(x * 10^digits + 0.5) / 10^digits.
// 2.675 -> 2.68 and 1.005 -> 1 at two digits, like Math.round(x * 100) / 100.
double roundHalfUp(double value, int digits = 0);

// Cents rounding used by commissions and report figures.
inline double roundCents(double value) { return roundHalfUp(value, 2); }

// Fixed decimals like Number#toFixed: "1.50" for (1.5, 2); digits is clamped to 0..20.
QString toFixed(double value, int digits);

// Shortest text that reads back as the same double: "0.1", "1234567", "1e+21" only where
// JavaScript would also switch to exponents (|x| >= 1e21 or < 1e-6).
QString shortest(double value);

// Prices are equal when they differ by less than half a cent.
inline bool pricesEqual(double a, double b) { return (a > b ? a - b : b - a) < 0.005; }

} // namespace num
