/*
 * Reads loosely typed values into the forms that can be stored: flags, finite numbers, trimmed
 * text, link ids and duration types. Unusable input gives a fallback or a null QVariant and raises
 * no error, so a caller that must refuse bad input has to check it separately.
 */
#include "app/catalog/FormValue.h"

#include "app/core/Numbers.h"

#include <cmath>
#include <limits>

bool FormValue::truthy(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        // Only the exact text "0" counts as zero here, so the text "0.0" is true although the
        // number 0.0 is false.
        return !text.isEmpty() && text != QLatin1String("0") && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // A value that has no numeric reading, such as a list, counts as true because it is
        // present.
        return ok ? number != 0 : true;
    }
    }
}

double FormValue::number(const QVariant &value, double fallback)
{
    const double read = num::fromValue(value, std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(read))
        return fallback;
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return fallback;
    if (!value.isValid() || value.isNull())
        return fallback;
    return read;
}

QVariant FormValue::textOrNull(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant FormValue::idOrNull(const QVariant &value)
{
    const double id = number(value, 0);
    // 9007199254740992 is 2^53, up to which a double holds each whole number exactly; a larger id
    // might already have been rounded to a different one.
    if (id < 1 || id != std::floor(id) || id > 9007199254740992.0)
        return {};
    return qint64(id);
}

QString FormValue::durationType(const QVariant &value)
{
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("years") || text == QLatin1String("days"))
        return text;
    return QStringLiteral("months");
}
