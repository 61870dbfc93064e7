#pragma once

#include "app/printing/LabelRow.h"
#include "app/printing/PurchaseLabelLine.h"

#include <QList>

#include <optional>

class SqlRow;

// Label rows read from the catalogue.
namespace labelrows {

// The rows of document lines: a line whose unit has a barcode counts its quantity of that
// unit's labels; otherwise its product's (when that has a barcode) counts quantity x factor.
// Counts are rounded to four decimals, then up to a whole label, at least one; rows of one
// key add up and keep the first line's dates.
QList<LabelRow> forLines(const QList<PurchaseLabelLine> &lines);

// The label count of an amount: round4, then up, at least 1.
int labelCount(double amount);

// A search row of a product ("p-") or a product unit ("u-"): the unit's rows read
// `unit_name` and `unit_short_name`.
LabelRow productRow(const SqlRow &row);
LabelRow unitRow(const SqlRow &row);

// The product rows (with a barcode, active, available in the active branch) matching
// `term`, by name then id, from `offset`.
QList<LabelRow> searchProducts(const QString &term, qint64 offset, qint64 limit);
// The product-unit rows likewise, by product name then unit id.
QList<LabelRow> searchUnits(const QString &term, qint64 offset, qint64 limit);

} // namespace labelrows
