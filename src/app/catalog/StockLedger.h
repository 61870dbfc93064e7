#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One row of the stock ledger as its writer hands it over: what moved of one product in
// one branch, and what moved it.
struct StockMovement
{
    QVariant branchId;
    qint64 productId = 0;
    // Base units, signed: above 0 comes in, below 0 goes out. The sign bit decides, so an
    // outgoing quantity that rounds to nothing (-0) still goes out.
    double quantity = 0;
    // What one base unit is worth in the ledger.
    double unitCost = 0;
    // A StockSourceType and the document's id; empty and null for a manual entry.
    QString sourceType;
    QVariant sourceId;
    // Null takes the source type, as every document row reads; a manual entry gives its own.
    QVariant reason;
    QVariant reference;
    QVariant notes;
    QVariant packingDate;
    QVariant expiryDate;
    // Empty takes the moment of writing.
    QString occurredAt;
};

// The one writer of the stock ledger (`stock_movements`): documents, opening stock and
// manual entries hand it their movements, it checks every figure and writes the rows. No
// other code inserts or changes a ledger row, so the direction, the columns and the figure
// rule are decided here once. It holds no state.
namespace stockledger {

// Writes `movements` in their order in one transaction (joining the caller's), stamped
// `now` (empty: the clock's now). Every figure passes the figure rule before the first row
// is written: a quantity of either sign up to its bound, a unit cost not negative; one that
// breaks it is refused (AppError INVALID_FIGURE) and nothing is written.
void write(const QList<StockMovement> &movements, const QString &now = {});
// The same for one movement (a manual entry); returns the new row's id.
qint64 writeEntry(const StockMovement &movement, const QString &now = {});

// Rewrites the manual entry `id` from `movement`: product, direction, quantity, texts and
// dates; the unit cost only when `withCost`. The branch and the source stay as written.
void rewrite(const QVariant &id, const StockMovement &movement, bool withCost, const QString &now = {});

// Takes out the ledger row `id` (a manual entry deleted, or a document's row taken out by hand).
void removeEntry(const QVariant &id);

// Takes out every row `sourceType` `sourceId` wrote (a document written again).
void removeDocument(const QString &sourceType, const QVariant &sourceId);

// Throws the AppError of write() when `movement` holds a figure that breaks the rule.
void requireFigures(const StockMovement &movement);

} // namespace stockledger
