#pragma once

#include "app/printing/BluetoothPrinting.h"
#include "app/printing/LabelPreset.h"
#include "app/printing/LabelRow.h"
#include "app/printing/PrintLayout.h"

#include <QDate>
#include <QJsonObject>
#include <QList>

#include <functional>

class PrintDispatch;
struct PrintSettings;

// Prints barcode labels by the shop's print mode: through the print dialog or silently on
// the named printer at the label's own page size, or as one bitmap a label to a Bluetooth
// printer (the first failure stops the rest).
class LabelPrinter
{
public:
    using Rasterizer = BluetoothPrinting::Rasterizer;
    using MoneyText = std::function<QString(double amount)>;

    // `labelOptions` carry `store_name`; `settings` the invoice options and design.
    static void printLabels(const QList<LabelRow> &rows, const QJsonObject &labelOptions, const PrintSettings &settings,
                            PrintDispatch &dispatch, const Rasterizer &rasterize);

    // The page a preset prints on: A4 for the sheet, else the label's size; no margins.
    static PrintLayout pageLayout(const LabelPreset &preset);
    // One label as a bitmap `widthDots` wide: the label painted at most 8 dots a millimetre
    // and centred on the paper's dots.
    static QImage bitmap(const LabelRow &row, const QJsonObject &labelOptions, int widthDots, const Rasterizer &rasterize);
    static double bitmapPixelsPerMm(const LabelPreset &preset, int widthDots);

    // The texts of a row to print: the price (money when it is not 0) and, when expiry is
    // kept and the product allows it with an expire-after above 0, the packing date (the
    // given one, else today), the expiry date after it and the expire-after text.
    static LabelRow withPrintTexts(LabelRow row, bool allowExpiry, const QDate &packingDate, const MoneyText &money);
    // The same for a purchase's row, whose packing and expiry dates come from its line:
    // packing date the line's (else today), expiry the line's (else after the packing date).
    static LabelRow withLineDates(LabelRow row, bool allowExpiry, const MoneyText &money);
    static QString expireAfterText(int value, const QString &type);
    static QDate expiryAfter(const QDate &packed, int value, const QString &type);
};
