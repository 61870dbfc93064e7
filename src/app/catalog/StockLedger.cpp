/*
 * Turns stock movements into rows of `stock_movements`, and changes or deletes rows already there.
 * A movement to be inserted or rewritten first passes the figure check; its signed quantity is
 * then split into a direction and an absolute quantity. The functions share no state between
 * calls, and the deletes go straight to the table by id or by document.
 */
#include "app/catalog/StockLedger.h"

#include "app/core/Clock.h"
#include "app/data/QueryBuilder.h"
#include "app/data/StoredEnums.h"
#include "app/i18n/Translator.h"
#include "app/rules/FigureRule.h"

#include <cmath>

namespace stockledger {

namespace {

const QString kTable = QStringLiteral("stock_movements");
// Rows a statement inserts at most: 15 columns each stays far below either engine's limit
// of bound values.
constexpr qsizetype kBatch = 500;

QString direction(double quantity)
{
    // A test for below 0 would take -0 as incoming, since -0 < 0 is false. So -2.5 and -0 give
    // out, while 0 and 2.5 give in.
    return std::signbit(quantity) ? QString(StockMovementType::Out) : QString(StockMovementType::In);
}

QVariant reasonOf(const StockMovement &movement)
{
    // A valid but empty text counts as a given reason and is kept; only an invalid QVariant falls
    // back to the source type.
    if (movement.reason.isValid() || movement.sourceType.isEmpty())
        return movement.reason;
    return movement.sourceType;
}

QVariant sourceTypeOf(const StockMovement &movement)
{
    return movement.sourceType.isEmpty() ? QVariant() : QVariant(movement.sourceType);
}

// The movement as it is stored: its figures passed, a cost of -0 as 0 (the quantity keeps its
// sign bit: it is the direction).
StockMovement checked(StockMovement movement)
{
    // Throws on a bad figure, so the callers, which build their records from the returned copy,
    // never reach the table with one.
    requireFigures(movement);
    if (movement.unitCost == 0)
        movement.unitCost = 0;
    return movement;
}

SqlRecord rowOf(const StockMovement &movement, const QString &now)
{
    // A quantity of -3 becomes type out with quantity 3. The stock sums subtract outgoing rows, so
    // a minus sign kept here would add them instead.
    return {{QStringLiteral("branch_id"), movement.branchId},
            {QStringLiteral("product_id"), movement.productId},
            {QStringLiteral("type"), direction(movement.quantity)},
            {QStringLiteral("quantity"), std::fabs(movement.quantity)},
            {QStringLiteral("unit_cost"), movement.unitCost},
            {QStringLiteral("reason"), reasonOf(movement)},
            {QStringLiteral("reference"), movement.reference},
            {QStringLiteral("notes"), movement.notes},
            {QStringLiteral("source_type"), sourceTypeOf(movement)},
            {QStringLiteral("source_id"), movement.sourceId},
            {QStringLiteral("packing_date"), movement.packingDate},
            {QStringLiteral("expiry_date"), movement.expiryDate},
            {QStringLiteral("occurred_at"), movement.occurredAt.isEmpty() ? now : movement.occurredAt},
            {QStringLiteral("created_at"), now},
            {QStringLiteral("updated_at"), now}};
}

QString stampOr(const QString &now)
{
    return now.isEmpty() ? stamp::nowLocal() : now;
}

} // namespace

void requireFigures(const StockMovement &movement)
{
    // The quantity carries the direction, so either sign is a figure; the cost never is negative.
    FigureRule::quantity(FigureRule::Sign::Any).require(t(QStringLiteral("Stock Quantity")), movement.quantity);
    FigureRule::money().require(t(QStringLiteral("Unit Cost")), movement.unitCost);
}

void write(const QList<StockMovement> &movements, const QString &now)
{
    if (movements.isEmpty())
        return;
    // The clock is read once, so movements without a time of their own share one `occurred_at`
    // across all batches.
    const QString stamped = stampOr(now);
    QList<SqlRecord> rows;
    rows.reserve(movements.size());
    for (const StockMovement &movement : movements)
        rows.append(rowOf(checked(movement), stamped));
    // 1200 rows go in as 500, 500 and 200; the transaction keeps a failure in a later batch from
    // leaving the earlier ones stored.
    QueryBuilder::transaction([&](QueuedConnection &) {
        for (qsizetype at = 0; at < rows.size(); at += kBatch)
            QueryBuilder::table(kTable).pulckInsert(rows.mid(at, kBatch));
    });
}

qint64 writeEntry(const StockMovement &movement, const QString &now)
{
    return QueryBuilder::table(kTable).insert(rowOf(checked(movement), stampOr(now))).lastInsertId;
}

void rewrite(const QVariant &id, const StockMovement &entry, bool withCost, const QString &now)
{
    const StockMovement movement = checked(entry);
    // `occurred_at` is written as given, without the fallback to the stamp that an insert has, so
    // the caller must fill it.
    SqlRecord record{{QStringLiteral("product_id"), movement.productId},
                     {QStringLiteral("type"), direction(movement.quantity)},
                     {QStringLiteral("quantity"), std::fabs(movement.quantity)},
                     {QStringLiteral("reason"), reasonOf(movement)},
                     {QStringLiteral("reference"), movement.reference},
                     {QStringLiteral("notes"), movement.notes},
                     {QStringLiteral("occurred_at"), movement.occurredAt},
                     {QStringLiteral("packing_date"), movement.packingDate},
                     {QStringLiteral("expiry_date"), movement.expiryDate}};
    // An edit that keeps its cost arrives with `unitCost` at its default 0; writing that would
    // wipe the stored cost.
    if (withCost)
        record.append({QStringLiteral("unit_cost"), movement.unitCost});
    record.append({QStringLiteral("updated_at"), stampOr(now)});
    QueryBuilder::table(kTable).where(QStringLiteral("id"), id).update(record);
}

void removeEntry(const QVariant &id)
{
    QueryBuilder::table(kTable).where(QStringLiteral("id"), id).destroy();
}

void removeDocument(const QString &sourceType, const QVariant &sourceId)
{
    // Both conditions are needed: the id alone could also match a document of another type.
    QueryBuilder::table(kTable)
        .where(QStringLiteral("source_type"), sourceType)
        .where(QStringLiteral("source_id"), sourceId)
        .destroy();
}

} // namespace stockledger
