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
    // So print the exact decimal expansion and round it by hand.
    const bool negative = value < 0; // -0 is not negative here, as in JavaScript
    std::string exact(1500, '\0');
    const int length = std::snprintf(exact.data(), exact.size(), "%.1100f", std::fabs(value));
    exact.resize(std::max(0, length));
    const std::size_t point = exact.find('.');
    std::string kept = exact.substr(0, point) + exact.substr(point + 1, digits);
    const char next = exact[point + 1 + digits];
    if (next >= '5') {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i];
    }
    QString text = QString::fromLatin1(kept.data(), qsizetype(kept.size()));
    if (digits > 0)
        text.insert(text.size() - digits, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + text : text;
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
