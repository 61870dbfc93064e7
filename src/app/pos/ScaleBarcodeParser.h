#pragma once

#include "app/pos/DigitalScale.h"

#include <optional>

// Reads a scanned code as a scale label: prefix, product code, value and at most one
// trailing check digit (not verified). Longer prefixes are tried first.
class ScaleBarcodeParser
{
public:
    static std::optional<ScaleBarcode> parse(const QString &code, const QList<DigitalScale> &scales);
};
