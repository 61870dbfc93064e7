#include "app/core/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <cmath>

namespace num {

double fromText(const QString &text, double fallback)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

double fromValue(const QVariant &value, double fallback)
{
    if (!value.isValid() || value.isNull())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return fromText(value.toString(), fallback);
    }
}

double roundHalfUp(double value, int digits)
{
    if (!std::isfinite(value))
        return value;
    const double factor = std::pow(10.0, digits);
    return std::floor(value * factor + 0.5) / factor;
}

QString toFixed(double value, int digits)
{
    digits = std::clamp(digits, 0, 20);
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Number#toFixed rounds the exact binary value, ties upwards; printf rounds ties to even.
    // A double is m x 2^e with m below 2^53: m x 10^digits fits 128 bits for up to 20
    // digits, so the digits kept and the half to round at are whole-number arithmetic.
    const bool negative = value < 0; // -0 is not negative here, as in JavaScript
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    // value = mantissa x 2^(exponent - 53), mantissa < 2^53 and whole.
    const auto mantissa = static_cast<unsigned __int128>(std::ldexp(fraction, 53));
    int shift = exponent - 53;
    unsigned __int128 scaled = mantissa;
    for (int i = 0; i < digits; ++i)
        scaled *= 10;
    unsigned __int128 kept = 0;
    if (shift >= 0) {
        // A whole number of 2^53 or more; where its digits would leave 128 bits, printf
        // gives its exact decimal text.
        if (shift > 127 - 120 || (scaled >> (127 - shift)) != 0) {
            std::string exact(1500, '\0');
            const int length = std::snprintf(exact.data(), exact.size(), "%.0f", std::fabs(value));
            exact.resize(std::max(0, length));
            QString text = QString::fromLatin1(exact.data(), qsizetype(exact.size()));
            if (digits > 0)
                text += QLatin1Char('.') + QString(digits, QLatin1Char('0'));
            return negative ? QLatin1Char('-') + text : text;
        }
        kept = scaled << shift;
    } else {
        const int right = -shift;
        if (right >= 128) {
            kept = 0; // below 2^-75 x 10^20: far under half a unit of the last digit
        } else {
            kept = scaled >> right;
            const unsigned __int128 rest = scaled - (kept << right);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (right - 1);
            if (rest >= half)
                ++kept;
        }
    }
    std::string text;
    do {
        text.insert(text.begin(), char('0' + int(kept % 10)));
        kept /= 10;
    } while (kept != 0);
    if (digits > 0) {
        if (int(text.size()) <= digits)
            text.insert(0, std::size_t(digits + 1 - int(text.size())), '0');
        text.insert(text.size() - std::size_t(digits), 1, '.');
    }
    const QString result = QString::fromLatin1(text.data(), qsizetype(text.size()));
    return negative ? QLatin1Char('-') + result : result;
}

QString shortest(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0.0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    char buffer[64];
    const auto format = (magnitude >= 1e21 || magnitude < 1e-6) ? std::chars_format::scientific
                                                                 : std::chars_format::fixed;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (format == std::chars_format::scientific) {
        // JavaScript writes "1e+21" and "1e-7": no padded exponent digits.
        const qsizetype e = text.indexOf(QLatin1Char('e'));
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        const QChar sign = exponent.startsWith(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char('+');
        if (exponent.startsWith(QLatin1Char('-')) || exponent.startsWith(QLatin1Char('+')))
            exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = mantissa + QLatin1Char('e') + sign + exponent;
    }
    return text;
}

} // namespace num
