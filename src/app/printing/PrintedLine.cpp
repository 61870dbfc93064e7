/*
 * Reads one sale or return row into a printed line and works out its total, included tax and unit
 * text. fromRow leaves installmentContract unset, so interest is 0 until the caller attaches a
 * contract.
 */
#include "app/printing/PrintedLine.h"

#include "app/core/Numbers.h"
#include "app/printing/PrintFormat.h"
#include "host/sql/SqlRow.h"

PrintedLine PrintedLine::fromRow(const SqlRow &row)
{
    PrintedLine line;
    line.productName = row.text(QStringLiteral("product_name"));
    line.productSku = row.text(QStringLiteral("product_sku"));
    line.productBarcode = row.text(QStringLiteral("product_barcode"));
    // Sale lines carry an offer, modifiers and a category; the lines of a return do not.
    line.offerName = row.optionalText(QStringLiteral("offer_name"));
    line.quantity = row.value(QStringLiteral("quantity"));
    line.unitPrice = row.value(QStringLiteral("unit_price"));
    line.discount = row.value(QStringLiteral("discount"));
    line.taxRate = row.value(QStringLiteral("tax_rate"));
    line.lineTotal = row.value(QStringLiteral("line_total"));
    line.unitShortName = row.text(QStringLiteral("unit_short_name"));
    line.unitName = row.text(QStringLiteral("unit_name"));
    line.unitFactor = row.isNull(QStringLiteral("unit_factor")) ? 1 : row.toDouble(QStringLiteral("unit_factor"), 1);
    line.modifiers = printfmt::parseModifiers(row.optional(QStringLiteral("modifiers")));
    line.categoryId = row.optional(QStringLiteral("category_id"));
    line.categoryName = row.optionalText(QStringLiteral("category_name"));
    return line;
}

double PrintedLine::interest() const
{
    return installmentContract ? installmentContract->interestAmount : 0;
}

double PrintedLine::total() const
{
    // A stored total wins, even when it is 0. Otherwise 3 x 10 with discount 2 and interest 5
    // gives 33.
    if (lineTotal.isValid() && !lineTotal.isNull())
        return num::fromValue(lineTotal);
    return num::fromValue(quantity) * num::fromValue(unitPrice) - num::fromValue(discount) + interest();
}

double PrintedLine::tax() const
{
    const double rate = num::fromValue(taxRate);
    // Interest carries no tax, so it comes off first. With total 120, interest 5 and rate 15, the
    // base is 115 and the tax 115 - 115 / 1.15 = 15.
    const double base = total() - interest();
    return rate > 0 ? base - base / (1 + rate / 100) : 0;
}

QString PrintedLine::unitText() const
{
    const QString name = unitShortName.isEmpty() ? unitName : unitShortName;
    // A factor of 12 on "Box" gives "Box (×12)"; at 1 or below the name stands alone.
    if (unitFactor > 1)
        return QStringLiteral("%1 (×%2)").arg(name, num::shortest(unitFactor));
    return name;
}
