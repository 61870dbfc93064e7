/*
 * Saves purchases as drafts or as received, and reads them back for display. createOrUpdate()
 * checks the form first, then in one transaction computes the totals, reads an edited purchase
 * again, writes the row and its lines, and passes the results to the shift, the stock ledger and
 * the supplier's balance. The status decides how far that goes: a draft writes no stock rows and
 * adds nothing to the balance, and a received purchase can no longer be edited. An edit replaces
 * the purchase's lines as a whole.
 */
#include "app/purchases/PurchaseStore.h"

#include "app/catalog/FifoCosting.h"
#include "app/catalog/StockLedger.h"
#include "app/contacts/ContactSearch.h"
#include "app/contacts/QuickContactCreator.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/PurchaseStatus.h"
#include "app/data/QueryBuilder.h"
#include "app/data/StoredEnums.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/shell/StoreRights.h"
#include "app/operations/ShiftStore.h"
#include "app/payments/ContactBalance.h"
#include "app/purchases/PurchaseLineReader.h"
#include "app/purchases/PurchaseTotals.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/rules/DateRule.h"
#include "app/rules/FigureRule.h"
#include "app/shell/PageSession.h"
#include "app/rules/PaymentMethods.h"
#include "app/shell/SettingStore.h"
#include "app/rules/StoredText.h"

#include <QHash>

#include <cmath>

namespace {

QVariant orNull(const QVariant &value)
{
    // Blank text becomes an invalid QVariant, stored as NULL. The same test decides below whether
    // a line has a tax rate and the purchase a supplier.
    return value.isNull() || !value.isValid() || value.toString().trimmed().isEmpty() ? QVariant() : value;
}

// The lines as they are to be written: a row without a product is left out, every other line's
// figures pass the figure rule, named by the line's position on the form.
QList<PurchaseLine> checkedLines(const QList<PurchaseLine> &lines)
{
    const FigureRule money = FigureRule::money();
    QList<PurchaseLine> checked;
    for (int i = 0; i < lines.size(); ++i) {
        PurchaseLine line = lines.at(i);
        if (line.productId <= 0)
            continue;
        line.quantity = FigureRule::quantity().requireOnLine(i + 1, t("Quantity"), line.quantity);
        line.unitCost = money.requireOnLine(i + 1, t("Unit Cost"), line.unitCost);
        line.discount = money.requireOnLine(i + 1, t("Discount"), line.discount);
        checked.append(line);
    }
    return checked;
}

// What was paid as typed: nothing when left blank; anything else must be a figure.
double typedPaid(const QVariant &paid)
{
    return FigureRule::isBlank(paid) ? 0.0 : FigureRule::money().require(t("Amount Paid"), paid);
}

// The rates of the lines' tax rates as stored, so totals never trust a rate the caller sent.
void readTaxRates(QList<PurchaseLine> &lines)
{
    QVariantList ids;
    for (const PurchaseLine &line : lines)
        if (!orNull(line.taxRateId).isNull())
            ids.append(line.taxRateId);
    QHash<qint64, double> rates;
    // With no tax rate on any line the query is skipped and rates stays empty.
    if (!ids.isEmpty())
        for (const SqlRow &rate : QueryBuilder::table("tax_rates").select("id", "rate").whereIn("id", ids).get())
            rates.insert(rate.toInt("id"), rate.toDouble("rate"));
    // A line without a tax rate, or with an id that is not in the table, is taxed at 0.
    for (PurchaseLine &line : lines)
        line.taxRate = orNull(line.taxRateId).isNull() ? 0.0 : rates.value(line.taxRateId.toLongLong(), 0.0);
}

bool hasPaymentsOrReturns(const QVariant &purchaseId)
{
    // payable_id alone is not enough: a payment for another kind of document could carry the same
    // id, so payable_type has to match too.
    return QueryBuilder::table("payments")
               .where("payable_type", QString(storedText(DocumentKind::Purchase)))
               .where("payable_id", purchaseId)
               .exists() ||
           QueryBuilder::table("purchase_returns").where("purchase_id", purchaseId).exists();
}

// Cash the drawer hands over when a purchase is received: what was paid of it, in cash.
double cashPaid(PurchaseStatus status, const QVariant &method, double grandTotal, double paid)
{
    if (status != PurchaseStatus::Received || method.toString() != PaymentMethods::Cash)
        return 0;
    // A negative amount counts as 0 and anything above the total as the total: 100 paid on 80
    // takes 80 from the drawer.
    return std::min(grandTotal, std::max(0.0, paid));
}

// A stored purchase and its lines, with their costs: its details, print and labels, or
// the purchase form that edits or has just written it.
void requirePurchaseReader()
{
    // Either right will do, because createOrUpdate() reads the saved row back for a user who may
    // hold only the create right.
    StoreRights::requireAny({QStringLiteral("purchases.view"), QStringLiteral("purchases.create")});
}

} // namespace

PurchaseStore::PurchaseStore(PageSession &session, QObject *parent) : QObject(parent), m_session(session) {}

void PurchaseStore::requirePermission(const QString &permission) const
{
    if (!m_session.auth().hasPermission(permission))
        throw AppError(tr_key("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

// The caller's existing row supplies just the id and the payment method to keep; its presence also
// marks the save as an edit. The other stored values come from the row read again in the
// transaction.
SqlRow PurchaseStore::createOrUpdate(const PurchaseForm &form, const std::optional<SqlRow> &existing)
{
    requirePermission(QStringLiteral("purchases.create"));

    QList<PurchaseLine> all = form.lines;
    // The negated comparison also catches NaN, which would slip through a test for <= 0;
    // isfinite() catches infinity. The factor later multiplies the stock quantity, so such a value
    // is replaced by 1.
    for (PurchaseLine &line : all)
        if (!(line.unitFactor > 0) || !std::isfinite(line.unitFactor))
            line.unitFactor = 1;
    QList<PurchaseLine> lines = checkedLines(all);
    const double discount = FigureRule::money().require(t("Discount"), form.discount);
    if (const std::optional<AppError> refusal = PurchaseTotals::discountError(all, discount))
        throw *refusal;
    const double typedPaidAmount = typedPaid(form.paidAmount);

    // An empty status means a draft, while a text that purchaseStatusOf() does not know is refused
    // below.
    const std::optional<PurchaseStatus> chosen =
        form.status.isEmpty() ? std::optional(PurchaseStatus::Draft) : purchaseStatusOf(form.status);
    if (!chosen)
        throw errorWithValues(tr_key("validate.required"), {{"field", messageValue(tr_key("Status"))}},
                              QStringLiteral("VALIDATION"));
    const PurchaseStatus status = *chosen;
    // Goods received are goods counted: a received purchase holds at least one line.
    if (status == PurchaseStatus::Received && lines.isEmpty())
        throw AppError(tr_key("Add at least one item"), QStringLiteral("VALIDATION"));

    const QString now = stamp::nowLocal();
    const QString purchaseDate = DateRule::requireDateTime(t("Purchase Date"), form.purchaseDate, now);
    const QVariant supplierId = orNull(form.supplierId);
    const QVariant invoiceNumber = orNull(form.invoiceNumber.trimmed());
    storedtext::requireFits(t("Invoice Number"), invoiceNumber);
    storedtext::requireFits(t("Notes"), form.notes, storedtext::NOTE_LENGTH);
    // A draft edited after the shop switched its method off keeps it.
    const QString keptMethod = existing ? PaymentMethods::selection(existing->value("payment_method")) : QString();
    const QVariant method = PaymentMethods::require(PaymentMethods::enabled(m_session.settings()), form.paymentMethod, keptMethod);
    ShiftStore &shift = m_session.store<ShiftStore>();

    const qint64 id = QueryBuilder::transaction([&](QueuedConnection &) -> qint64 {
        // The rates have to be filled in before compute(), which works from these lines.
        readTaxRates(lines);
        const PurchaseTotals totals = PurchaseTotals::compute(lines, discount);
        // The total is checked on its own because lines that each pass the money rule can still
        // add up to a figure that does not.
        const double grand = FigureRule::money().require(t("Grand Total"), totals.grandTotal);
        // Paid beyond the total is what the total was: the change goes back to the buyer.
        const double paid = std::min(typedPaidAmount, grand);
        // A received purchase of 80 with 50 paid leaves 30 due, and with 100 typed leaves 0. A
        // draft owes nothing yet, so it skips the credit check and leaves the balance alone.
        const double newDue = status == PurchaseStatus::Received ? grand - paid : 0.0;

        // The stored row, read inside the transaction: the screen's copy may be stale.
        std::optional<SqlRow> stored;
        if (existing) {
            const SqlRows rows = QueryBuilder::table("purchases").findById(existing->value("id"));
            if (rows.isEmpty())
                throw AppError(tr_key("Record not found"), QStringLiteral("NOT_FOUND"));
            stored = rows.first();
            // isEditable() applies the same rule for the screen; it is repeated here because the
            // purchase may have been received, paid or returned since the form was opened.
            if (stored->text("status") == storedText(PurchaseStatus::Received) || hasPaymentsOrReturns(stored->value("id")))
                throw AppError(tr_key("A received purchase cannot be edited"), QStringLiteral("PURCHASE_LOCKED"));
        }
        // An edited draft stays in the branch it was made in, whichever branch is current now.
        const qint64 branchId = stored ? stored->value("branch_id").toLongLong() : currentBranchId();
        const QVariant oldSupplier = stored ? orNull(stored->value("supplier_id")) : QVariant();
        const double oldDue =
            stored && stored->text("status") == storedText(PurchaseStatus::Received) ? balance::documentDue(*stored) : 0.0;

        // Checked before the first write, on the balance as it would become: 200 owed and 30 newly
        // due are tested as 230. A supplier that is not found counts with a balance of 0.
        if (!supplierId.isNull() && balance::isDue(newDue)) {
            const std::optional<SqlRow> contact = balance::findContact(supplierId);
            double current = contact ? contact->toDouble("balance") : 0.0;
            if (!oldSupplier.isNull() && oldSupplier.toLongLong() == supplierId.toLongLong())
                current -= oldDue;
            balance::assertCreditLimit(contact, current + newDue);
        }

        // Holds the fields that both the update and the insert write. branch_id and created_at are
        // added only for an insert, so an edit leaves them as they were.
        SqlRecord record{{"supplier_id", supplierId},
                         {"invoice_number", invoiceNumber},
                         {"purchase_date", purchaseDate},
                         {"status", QString(storedText(status))},
                         {"subtotal", totals.subtotal},
                         {"tax_total", totals.taxTotal},
                         {"discount", discount},
                         {"grand_total", grand},
                         {"paid_amount", paid},
                         {"payment_method", method},
                         {"notes", orNull(form.notes)},
                         {"updated_at", now}};
        qint64 purchaseId = 0;
        const QVariant openShift = shift.activeId();
        if (stored) {
            purchaseId = stored->value("id").toLongLong();
            ShiftTotals delta;
            if (status == PurchaseStatus::Received) {
                // Received now: the open shift takes the purchase and the cash paid; the shift
                // that held the draft keeps its figures.
                const bool sameShift = !openShift.isNull() && openShift == stored->value("shift_id");
                delta.totalPurchases = sameShift ? grand - stored->toDouble("grand_total") : grand;
                delta.cashOut = cashPaid(status, method, grand, paid);
                record.append({"shift_id", orNull(openShift)});
            }
            QueryBuilder::table("purchases").where("id", purchaseId).update(record);
            // The lines inserted below get new ids. Return lines refer to purchase lines by id,
            // but a purchase with returns was refused above, so none is left pointing at a deleted
            // line.
            QueryBuilder::table("purchase_items").where("purchase_id", purchaseId).destroy();
            shift.applyTotals(delta);
        } else {
            record.append({"branch_id", branchId});
            record.append({"shift_id", orNull(openShift)});
            record.append({"created_at", now});
            purchaseId = QueryBuilder::table("purchases").insert(record).lastInsertId;
            shift.recordPurchase(grand, paid, method.toString(), status);
        }

        // Only a draft can get here without lines; there is then nothing to insert.
        if (!lines.isEmpty()) {
            QList<SqlRecord> items;
            items.reserve(lines.size());
            // A unit id that is not above zero is stored as NULL, like blank names and dates.
            for (const PurchaseLine &line : lines)
                items.append({{"purchase_id", purchaseId},
                              {"product_id", line.productId},
                              {"product_unit_id", orNull(line.productUnitId).toLongLong() > 0 ? line.productUnitId : QVariant()},
                              {"unit_factor", line.unitFactor},
                              {"unit_name", orNull(line.unitName)},
                              {"quantity", line.quantity},
                              {"unit_cost", line.unitCost},
                              {"discount", line.discount},
                              {"tax_rate_id", orNull(line.taxRateId)},
                              {"line_total", line.net()},
                              {"packing_date", orNull(line.packingDate)},
                              {"expiry_date", orNull(line.expiryDate)},
                              {"created_at", now}});
            QueryBuilder::table("purchase_items").pulckInsert(items);
        }

        // The braces fill PurchaseStockData by position. discount and subtotal are both doubles,
        // so swapping them would still compile and give wrong stock costs.
        syncStockMovements(purchaseId, status,
                           {invoiceNumber, purchaseDate, branchId, discount, totals.subtotal, lines});

        if (!oldSupplier.isNull() && oldDue != 0)
            balance::adjustContactBalance(oldSupplier, -oldDue);
        if (!supplierId.isNull() && newDue != 0)
            balance::adjustContactBalance(supplierId, newDue);
        return purchaseId;
    });

    // Read after the transaction, so that saved carries the stored row with the supplier's names.
    // Its second argument is true for a new purchase and false for an edit.
    const std::optional<SqlRow> row = findWithJoins(id);
    const SqlRow result = row.value_or(SqlRow());
    emit saved(result, !existing.has_value());
    return result;
}

// Makes the ledger match the purchase by removing its rows and writing them anew, so running it
// again for the same purchase does not count the goods twice.
void PurchaseStore::syncStockMovements(qint64 purchaseId, PurchaseStatus status, const PurchaseStockData &data)
{
    QueryBuilder::transaction([&](QueuedConnection &) {
        stockledger::removeDocument(StockSourceType::Purchase, purchaseId);
        // The check follows the removal on purpose: a purchase that is not received, or has no
        // lines, ends up with no stock rows.
        if (status != PurchaseStatus::Received || data.lines.isEmpty())
            return;
        const QString reference = numbering::purchaseReference(data.invoiceNumber, purchaseId);
        const QVariantMap document{{QStringLiteral("discount"), data.discount}, {QStringLiteral("subtotal"), data.subtotal}};
        QList<StockMovement> movements;
        movements.reserve(data.lines.size());
        for (const PurchaseLine &line : data.lines) {
            const QVariantMap costLine{{QStringLiteral("quantity"), line.quantity},
                                       {QStringLiteral("unit_factor"), line.unitFactor},
                                       {QStringLiteral("unit_cost"), line.unitCost},
                                       {QStringLiteral("discount"), line.discount}};
            StockMovement movement;
            movement.branchId = data.branchId;
            movement.productId = line.productId;
            // Positive, as the goods come in: 3 boxes with a factor of 12 add 36.
            // PurchaseReturnStore writes the same product with a minus sign.
            movement.quantity = FifoCosting::round4(line.quantity * line.unitFactor);
            movement.unitCost = FifoCosting::netUnitCost(costLine, document);
            movement.sourceType = StockSourceType::Purchase;
            movement.sourceId = purchaseId;
            movement.reference = reference;
            movement.packingDate = orNull(line.packingDate);
            movement.expiryDate = orNull(line.expiryDate);
            // Stock is dated by the purchase date from the form, which may differ from the moment
            // of saving.
            movement.occurredAt = data.occurredAt;
            movements.append(movement);
        }
        stockledger::write(movements);
    });
}

std::optional<SqlRow> PurchaseStore::findWithJoins(const QVariant &id)
{
    requirePurchaseReader();
    // The left join keeps a purchase without a supplier, its supplier columns being null.
    const SqlRows rows = QueryBuilder::table("purchases as p")
                             .leftJoin("contacts as c", "c.id", "=", "p.supplier_id")
                             .select("p.*", "c.name AS supplier_name", "c.business_name AS supplier_business_name",
                                     "c.balance AS supplier_balance")
                             .where("p.id", id)
                             .first();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

SqlRows PurchaseStore::findItems(const QVariant &purchaseId)
{
    requirePurchaseReader();
    // Purchase returns use the same reader, with their own table and parent column.
    return PurchaseLineReader::lines(QStringLiteral("purchase_items"), QStringLiteral("purchase_id"), purchaseId);
}

bool PurchaseStore::isEditable(const SqlRow &purchase)
{
    // The status comes from the row passed in, which may be stale, while payments and returns are
    // looked up now. The status is compared first, so a received purchase needs no query.
    return purchase.text("status") != storedText(PurchaseStatus::Received) && !hasPaymentsOrReturns(purchase.value("id"));
}

SqlRows PurchaseStore::activeTaxRates()
{
    // Only active rates are offered, by name. readTaxRates() has no such condition, so a line
    // keeps the rate of one switched off later.
    return QueryBuilder::table("tax_rates").where("is_active", 1).orderByAsc("name").get();
}

std::optional<SqlRow> PurchaseStore::findSupplierByMobile(const QString &mobile)
{
    return ContactSearch::findSupplierByMobile(mobile);
}

SqlRow PurchaseStore::createSupplier(const QString &name, const QString &mobile)
{
    // The purchase form's "Add Supplier": its own right, or the suppliers list's.
    const AuthStore &auth = m_session.auth();
    if (!auth.hasPermission(QStringLiteral("purchases.create")) && !auth.hasPermission(QStringLiteral("suppliers.create")))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
    // The contact type is fixed here, so this path creates suppliers only.
    return QuickContactCreator(m_session).create({QString(ContactType::Supplier), name, mobile});
}
