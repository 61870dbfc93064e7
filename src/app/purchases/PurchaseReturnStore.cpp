/*
 * Records goods sent back from a purchase and reads such returns for display. create() checks the
 * right and the figures first, then works in one transaction: it reads the purchase and its lines,
 * compares the request with what earlier returns left, and only then writes the return, its lines,
 * the stock rows and the shift's and supplier's figures. PurchaseReturnLine and
 * PurchaseReturnTotals do the arithmetic behind those writes, so the amounts agree. The look-ups
 * are static and check rights through StoreRights, while create() asks the session's AuthStore.
 */
#include "app/purchases/PurchaseReturnStore.h"

#include "app/catalog/FifoCosting.h"
#include "app/catalog/ProductLookups.h"
#include "app/catalog/StockLedger.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/QueryBuilder.h"
#include "app/data/StoredEnums.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/payments/ContactBalance.h"
#include "app/printing/PrintFormat.h"
#include "app/purchases/PurchaseLineReader.h"
#include "app/purchases/PurchaseReturnTotals.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/rules/FigureRule.h"
#include "app/shell/PageSession.h"
#include "app/rules/PaymentMethods.h"
#include "app/shell/SettingStore.h"
#include "app/rules/StoredText.h"
#include "app/shell/StoreRights.h"

#include <QHash>
#include <QJsonObject>

#include <cmath>

namespace {

// Quantities are kept to 4 decimals; what is left below this counts as nothing.
constexpr double kQuantitySlack = 1e-9;

QVariant orNull(const QVariant &value)
{
    // Blank text is stored as NULL; a number 0 has the text "0" and is kept.
    return value.isNull() || !value.isValid() || value.toString().trimmed().isEmpty() ? QVariant() : value;
}

// Sums per purchase line what earlier returns took back. A line never returned has no entry, and
// QHash::value() then gives the 0.0 that create() subtracts.
QHash<qint64, double> returnedQuantities(const QVariant &purchaseId)
{
    QHash<qint64, double> returned;
    const SqlRows rows = QueryBuilder::table("purchase_return_items as ri")
                             .join("purchase_items as pi", "pi.id", "=", "ri.purchase_item_id")
                             .select("ri.purchase_item_id", "SUM(ri.quantity) AS returned")
                             .where("pi.purchase_id", purchaseId)
                             .groupBy("ri.purchase_item_id")
                             .get();
    for (const SqlRow &row : rows)
        returned.insert(row.toInt("purchase_item_id"), row.toDouble("returned"));
    return returned;
}

// A stored purchase return and its lines: its details and print, or the refund that
// has just written it.
void requireReturnReader()
{
    // Either right is enough, because create() reads its new row back through findWithJoins() for
    // a user who may hold only the create right.
    StoreRights::requireAny({QStringLiteral("purchases_returns.view"), QStringLiteral("purchases_returns.create")});
}

} // namespace

PurchaseReturnStore::PurchaseReturnStore(PageSession &session, QObject *parent) : QObject(parent), m_session(session) {}

SqlRow PurchaseReturnStore::create(const PurchaseReturnRequest &request)
{
    if (!m_session.auth().hasPermission(QStringLiteral("purchases_returns.create")))
        throw AppError(tr_key("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
    QList<PurchaseReturnRequest::Item> items;
    QHash<qint64, double> asked;
    // A line left at 0 is not returned; any other quantity must be one that can be recorded.
    for (int i = 0; i < request.items.size(); ++i) {
        const PurchaseReturnRequest::Item &item = request.items.at(i);
        if (item.purchaseItemId <= 0 || item.quantity == 0)
            continue;
        // Skipped lines still count in i + 1, so the message names the line by its place in the
        // request.
        const double quantity = FigureRule::quantity().requireOnLine(i + 1, t("Quantity"), item.quantity);
        if (!asked.contains(item.purchaseItemId))
            items.append(item);
        // operator[] creates the key, so the contains() test must come before it or the item would
        // never be appended.
        asked[item.purchaseItemId] += quantity;
    }
    if (items.isEmpty())
        throw AppError(tr_key("Select at least one item to return"), QStringLiteral("VALIDATION"));
    storedtext::requireFits(t("Notes"), request.notes, storedtext::NOTE_LENGTH);
    const QStringList enabledMethods = PaymentMethods::enabled(m_session.settings());
    const QString now = stamp::nowLocal();
    ShiftStore &shift = m_session.store<ShiftStore>();
    const std::optional<qint64> cashierId = m_session.auth().userId();
    const QString cashierName = m_session.auth().user().value(QStringLiteral("name")).toString();

    const qint64 id = QueryBuilder::transaction([&](QueuedConnection &) -> qint64 {
        const SqlRows purchases = QueryBuilder::table("purchases").findById(request.purchaseId);
        if (purchases.isEmpty())
            throw AppError(tr_key("Record not found"), QStringLiteral("NOT_FOUND"));
        const SqlRow &purchase = purchases.first();
        if (purchase.text("status") != QLatin1String("received"))
            throw AppError(tr_key("Only a received purchase can be returned"), QStringLiteral("PURCHASE_NOT_RECEIVED"));
        const QVariant purchaseId = purchase.value("id");
        // The purchase's own method stays open to its return after the shop switched it off.
        const QVariant method = PaymentMethods::require(enabledMethods, request.paymentMethod,
                                                        PaymentMethods::selection(purchase.value("payment_method")));

        QVariantList ids;
        for (const PurchaseReturnRequest::Item &item : items)
            ids.append(item.purchaseItemId);
        // The purchase_id condition leaves out lines of other purchases, which are then refused
        // below as not found. sources keeps pointers into this hash, so it must not change once
        // they are collected.
        QHash<qint64, SqlRow> stored;
        for (const SqlRow &line : QueryBuilder::table("purchase_items as pi")
                                      .join("products as p", "p.id", "=", "pi.product_id")
                                      .leftJoin("tax_rates as tr", "tr.id", "=", "pi.tax_rate_id")
                                      .select("pi.*", "tr.rate AS tax_rate", "p.name AS product_name")
                                      .where("pi.purchase_id", purchaseId)
                                      .whereIn("pi.id", ids)
                                      .get())
            stored.insert(line.toInt("id"), line);
        // Read in the same transaction as the writes, so the limit rests on the stored returns and
        // not on what the dialog showed.
        const QHash<qint64, double> returned = returnedQuantities(purchaseId);

        QList<PurchaseReturnLine> lines;
        // lines and sources grow together: index i means the same purchase line in both.
        QList<const SqlRow *> sources;
        for (const PurchaseReturnRequest::Item &item : items) {
            const auto found = stored.constFind(item.purchaseItemId);
            if (found == stored.constEnd())
                throw AppError(tr_key("The item does not belong to this purchase"), QStringLiteral("VALIDATION"));
            const double quantity = asked.value(item.purchaseItemId);
            // Of 10 purchased with 4 already back, 6 remain. The floor of 0 keeps a negative
            // maximum out of the message.
            const double returnable = std::max(0.0, found->toDouble("quantity") - returned.value(item.purchaseItemId));
            // Doubles need the slack: 0.3 purchased less 0.1 returned comes out just under 0.2,
            // and asking for the remaining 0.2 would otherwise be refused.
            if (quantity > returnable + kQuantitySlack)
                throw errorWithValues(
                    tr_key("At most {max} of {name} can be returned"),
                    {{"max", printfmt::formatQuantity(returnable)}, {"name", found->text("product_name")}},
                    QStringLiteral("RETURN_QUANTITY"));
            // discountShare() needs both quantities: a discount of 10 on 10 pieces gives 4 when 4
            // go back. Cost, discount and tax rate come from the stored line, never from the
            // request.
            PurchaseReturnLine line;
            line.purchaseItemId = item.purchaseItemId;
            line.quantity = quantity;
            line.purchasedQuantity = found->toDouble("quantity");
            line.unitCost = found->toDouble("unit_cost");
            line.lineDiscount = found->toDouble("discount");
            line.taxRate = found->toDouble("tax_rate");
            lines.append(line);
            sources.append(&found.value());
        }

        const double purchaseDiscount = purchase.toDouble("discount");
        const double purchaseSubtotal = purchase.toDouble("subtotal");
        const PurchaseReturnTotals totals = PurchaseReturnTotals::compute(lines, purchaseDiscount, purchaseSubtotal);
        // There is no part payment: a total of 40 is paid as 40 with a method, or as 0 without
        // one.
        const double paid = method.isNull() ? 0.0 : totals.grandTotal;
        // The number is taken only after the purchase, its status and the quantities have been
        // accepted.
        const qint64 number = numbering::allocateNumber(QStringLiteral("purchase_return"));
        const QVariant supplierId = orNull(purchase.value("supplier_id"));
        const qint64 branchId = currentBranchId();
        // The return row goes in first because its lines and stock rows carry its id.
        const qint64 returnId = QueryBuilder::table("purchase_returns")
                                    .insert({{"branch_id", branchId},
                                             {"return_number", number},
                                             {"purchase_id", purchaseId},
                                             {"supplier_id", supplierId},
                                             {"cashier_id", cashierId ? QVariant(*cashierId) : QVariant()},
                                             {"cashier_name", orNull(cashierName)},
                                             {"shift_id", orNull(shift.activeId())},
                                             {"return_date", now},
                                             {"subtotal", totals.subtotal},
                                             {"tax_total", totals.taxTotal},
                                             {"discount", totals.discount},
                                             {"grand_total", totals.grandTotal},
                                             {"paid_amount", paid},
                                             {"payment_method", method},
                                             {"notes", orNull(request.notes)},
                                             {"created_at", now},
                                             {"updated_at", now}})
                                    .lastInsertId;

        const QString reference = numbering::formatPurchaseReturnNumber(number);
        // These are the whole purchase's figures, not the return's: PurchaseStore costs the
        // incoming goods with the same pair, and the outgoing cost has to match.
        const QVariantMap document{{QStringLiteral("discount"), purchaseDiscount},
                                   {QStringLiteral("subtotal"), purchaseSubtotal}};
        QList<SqlRecord> rows;
        QList<StockMovement> stock;
        for (int i = 0; i < lines.size(); ++i) {
            const PurchaseReturnLine &line = lines.at(i);
            const SqlRow &source = *sources.at(i);
            // A factor that is not above zero counts as 1, so the quantity is then taken as it
            // stands.
            const double factor = source.toDouble("unit_factor") > 0 ? source.toDouble("unit_factor") : 1.0;
            rows.append({{"purchase_return_id", returnId},
                         {"purchase_item_id", line.purchaseItemId},
                         {"product_id", source.value("product_id")},
                         {"product_unit_id", source.value("product_unit_id")},
                         {"unit_factor", factor},
                         {"unit_name", source.value("unit_name")},
                         {"quantity", line.quantity},
                         {"unit_cost", line.unitCost},
                         {"discount", line.discountShare()},
                         {"tax_rate_id", source.value("tax_rate_id")},
                         {"line_total", line.lineTotal()},
                         {"created_at", now}});
            // The goods leave at the net cost they came in at, document discount included.
            const QVariantMap costLine{{QStringLiteral("quantity"), line.quantity},
                                       {QStringLiteral("unit_factor"), factor},
                                       {QStringLiteral("unit_cost"), line.unitCost},
                                       {QStringLiteral("discount"), line.discountShare()}};
            StockMovement movement;
            movement.branchId = branchId;
            movement.productId = source.value("product_id").toLongLong();
            // The factor converts the line's unit to the one stock is counted in, and the minus
            // sign takes the goods out: 2 boxes of 12 give -24.
            movement.quantity = -FifoCosting::round4(line.quantity * factor);
            // The line's discount share shrinks with the quantity, so it does not shift the cost
            // per unit: 10 at 5 less 10 is 4 each, and 4 at 5 less 4 is 4 each too.
            movement.unitCost = FifoCosting::netUnitCost(costLine, document);
            movement.sourceType = StockSourceType::PurchaseReturn;
            movement.sourceId = returnId;
            movement.reference = reference;
            stock.append(movement);
        }
        QueryBuilder::table("purchase_return_items").pulckInsert(rows);
        // The movements set no occurredAt here, so the return's own time is passed for them.
        stockledger::write(stock, now);

        // The shift is told the full total whatever the method; a null method arrives as an empty
        // string.
        shift.recordPurchaseRefund(totals.grandTotal, method.toString());
        const double unpaid = totals.grandTotal - paid;
        // PurchaseStore adds the unpaid part of a purchase to this balance, so an unpaid return of
        // 40 changes it by -40. Without a supplier there is no balance to change.
        if (!supplierId.isNull() && unpaid > 0)
            balance::adjustContactBalance(supplierId, -unpaid);
        return returnId;
    });

    // Read after the transaction, so listeners get the stored row with its joined names, or an
    // empty row if it is not found.
    const SqlRow result = findWithJoins(id).value_or(SqlRow());
    emit saved(result);
    return result;
}

// returned_quantity sums the same rows as returnedQuantities(), so the dialog can show what is
// left of each line. create() works the limit out again, since another return may have been saved
// meanwhile.
SqlRows PurchaseReturnStore::loadPurchaseItems(const QVariant &purchaseId)
{
    // The purchase refund dialog's lines, with their costs: the refund's right.
    StoreRights::require(QStringLiteral("purchases_returns.create"));
    // The unit name saved on the line comes first. NULLIF turns an empty one into NULL, so
    // COALESCE falls back to the unit tables: the line's own unit when product_unit_id is set,
    // otherwise the product's. The left joins keep lines without a tax rate or a unit.
    return QueryBuilder::table("purchase_items as pi")
        .join("products as p", "p.id", "=", "pi.product_id")
        .leftJoin("tax_rates as tr", "tr.id", "=", "pi.tax_rate_id")
        .leftJoin("product_units as pu", "pu.id", "=", "pi.product_unit_id")
        .leftJoin("units as uu", "uu.id", "=", "pu.unit_id")
        .leftJoin("units as pu0", "pu0.id", "=", "p.unit_id")
        .select("pi.*", ProductLookups::productDisplayNameSql() + QStringLiteral(" AS product_name"),
                "p.sku AS product_sku", "p.barcode AS product_barcode", "pu.barcode AS unit_barcode",
                "pu.sku AS unit_sku", "tr.rate AS tax_rate",
                "COALESCE(NULLIF(pi.unit_name, ''), CASE WHEN pi.product_unit_id IS NOT NULL"
                " THEN COALESCE(uu.short_name, uu.name) ELSE COALESCE(pu0.short_name, pu0.name) END) AS unit_short_name",
                "COALESCE(NULLIF(pi.unit_name, ''), CASE WHEN pi.product_unit_id IS NOT NULL"
                " THEN uu.name ELSE pu0.name END) AS unit_name",
                "COALESCE(CASE WHEN pi.product_unit_id IS NOT NULL THEN uu.is_fraction ELSE pu0.is_fraction END, 0)"
                " AS unit_is_fraction",
                "COALESCE((SELECT SUM(ri.quantity) FROM purchase_return_items ri WHERE ri.purchase_item_id = pi.id), 0)"
                " AS returned_quantity")
        .where("pi.purchase_id", purchaseId)
        .orderByAsc("pi.id")
        .get();
}

std::optional<SqlRow> PurchaseReturnStore::findWithJoins(const QVariant &id)
{
    requireReturnReader();
    // Left joins keep a return without a supplier, its joined names being null.
    const SqlRows rows = QueryBuilder::table("purchase_returns as r")
                             .leftJoin("contacts as c", "c.id", "=", "r.supplier_id")
                             .leftJoin("purchases as p", "p.id", "=", "r.purchase_id")
                             .select("r.*", "c.name AS supplier_name", "c.business_name AS supplier_business_name",
                                     "c.balance AS supplier_balance", "p.invoice_number AS purchase_invoice_number")
                             .where("r.id", id)
                             .first();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

SqlRows PurchaseReturnStore::findItems(const QVariant &returnId)
{
    requireReturnReader();
    return PurchaseLineReader::lines(QStringLiteral("purchase_return_items"), QStringLiteral("purchase_return_id"), returnId);
}
