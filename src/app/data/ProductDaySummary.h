#pragma once

#include "app/data/DbDriver.h"

#include <QString>
#include <QtGlobal>

class QueuedConnection;

// What each product sold and what came back against a sale, summed per day, branch and
// product (`summary_product_days`), so that a report over a year of lines reads one row per
// product and day instead of every line. Rows hold, for completed sales of the day (the
// first ten characters of `invoice_date`, '' when it has none) in the branch (0 when none):
// the number of lines, SUM(quantity × unit_factor), SUM(line_total) and
// SUM(quantity × unit_cost); and for the returns against a sale dated that day (by
// `return_date`) the same three sums. Sums use exactly the report's expressions.
//
// It is a copy of what the documents say, never the record: every writer of a sale line or a
// returned line adds to it inside its own transaction, the migration that made it and every
// restore rebuild it from the documents, and backups leave it out (SchemaReader counts it
// with the bookkeeping tables).
namespace productdays {

inline constexpr char Table[] = "summary_product_days";

// The day of a document's date column as the summary keys it, in the dialect.
QString daySql(const QString &column, SqlDialect dialect);

// Adds a sale's lines when the sale is completed. Only inside the writer's transaction.
void addSale(qint64 saleId);
// Adds a return's lines when it was made against a sale. Only inside the writer's transaction.
void addReturn(qint64 returnId);

// Empties the summary and fills it again from every document, on the given connection
// (inside the caller's transaction when there is one).
void rebuild(QueuedConnection &connection, SqlDialect dialect);

} // namespace productdays
