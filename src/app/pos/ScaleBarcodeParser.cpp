/*
 * Cuts an all-digit code at fixed positions according to the layouts of the given scales and
 * returns the first layout that fits. The scan handler asks here before it looks the code up as an
 * ordinary one, so nullopt means "not a label".
 */
#include "app/pos/ScaleBarcodeParser.h"

#include <algorithm>
#include <cmath>

namespace {

bool allDigits(const QString &text)
{
    // Empty text passes, so parse tests for that itself.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

std::optional<ScaleBarcode> ScaleBarcodeParser::parse(const QString &rawCode, const QList<DigitalScale> &scales)
{
    const QString code = rawCode.trimmed();
    if (code.isEmpty() || !allDigits(code) || scales.isEmpty())
        return std::nullopt;

    QList<DigitalScale> ordered = scales;
    // With prefixes "2" and "21", a code starting with 21 tries "21" first; prefixes of equal
    // length keep the caller's order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const DigitalScale &a, const DigitalScale &b) {
        return a.prefix.trimmed().size() > b.prefix.trimmed().size();
    });

    for (const DigitalScale &scale : ordered) {
        const QString prefix = scale.prefix.trimmed();
        if (prefix.isEmpty() || scale.productCodeLength <= 0 || scale.valueLength <= 0 || !code.startsWith(prefix))
            continue;
        const qsizetype length = prefix.size() + scale.productCodeLength + scale.valueLength;
        if (code.size() != length && code.size() != length + 1)
            continue;
        ScaleBarcode decoded;
        decoded.scale = scale;
        decoded.productCode = code.mid(prefix.size(), scale.productCodeLength);
        const QString digits = code.mid(prefix.size() + scale.productCodeLength, scale.valueLength);
        // With 3 decimal places the digits 01250 give 1.25; negative places count as 0.
        decoded.value = digits.toDouble() / std::pow(10.0, std::max(0, scale.decimalPlaces));
        if (!std::isfinite(decoded.value))
            continue;
        if (scale.valueType == QLatin1String("price")) {
            decoded.quantity = 1;
            decoded.unitPrice = decoded.value;
        } else {
            decoded.quantity = decoded.value;
        }
        return decoded;
    }
    return std::nullopt;
}
