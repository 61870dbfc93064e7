#include "app/purchases/PurchaseStore.h"

#include "app/catalog/FifoCosting.h"
#include "app/contacts/ContactSearch.h"
#include "app/contacts/QuickContactCreator.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/QueryBuilder.h"
#include "app/data/StoredEnums.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/payments/ContactBalance.h"
#include "app/purchases/PurchaseLineReader.h"
#include "app/purchases/PurchaseTotals.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"

#include <QHash>

#include <cmath>

namespace {

const QString kReceived = QStringLiteral("received");

QVariant orNull(const QVariant &value)
{
    return value.isNull() || !value.isValid() || value.toString().trimmed().isEmpty() ? QVariant() : value;
}

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// The rates of the lines' tax rates as stored, so totals never trust a rate the caller sent.
void readTaxRates(QList<PurchaseLine> &lines)
{
    QVariantList ids;
    for (const PurchaseLine &line : lines)
        if (!orNull(line.taxRateId).isNull())
            ids.append(line.taxRateId);
    QHash<qint64, double> rates;
    if (!ids.isEmpty())
        for (const SqlRow &rate : QueryBuilder::table("tax_rates").select("id", "rate").whereIn("id", ids).get())
            rates.insert(rate.toInt("id"), rate.toDouble("rate"));
    for (PurchaseLine &line : lines)
        line.taxRate = orNull(line.taxRateId).isNull() ? 0.0 : rates.value(line.taxRateId.toLongLong(), 0.0);
}

bool hasPaymentsOrReturns(const QVariant &purchaseId)
{
    return QueryBuilder::table("payments").where("payable_type", "purchase").where("payable_id", purchaseId).exists() ||
           QueryBuilder::table("purchase_returns").where("purchase_id", purchaseId).exists();
}

// Cash the drawer hands over when a purchase is received: what was paid of it, in cash.
double cashPaid(const QString &status, const QVariant &method, double grandTotal, double paid)
{
    if (status != kReceived || method.toString() != PaymentMethod::Cash)
        return 0;
    return std::min(grandTotal, std::max(0.0, paid));
}

} // namespace

PurchaseStore::PurchaseStore(PageSession &session, QObject *parent) : QObject(parent), m_session(session) {}

void PurchaseStore::requirePermission(const QString &permission) const
{
    if (!m_session.auth().hasPermission(permission))
        throw AppError(t("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

SqlRow PurchaseStore::createOrUpdate(const PurchaseForm &form, const std::optional<SqlRow> &existing)
{
    requirePermission(QStringLiteral("purchases.create"));

    QList<PurchaseLine> all = form.lines;
    for (PurchaseLine &line : all) {
        line.quantity = finiteOrZero(line.quantity);
        line.unitCost = finiteOrZero(line.unitCost);
        line.discount = finiteOrZero(line.discount);
        if (!(line.unitFactor > 0) || !std::isfinite(line.unitFactor))
            line.unitFactor = 1;
    }
    const double discount = finiteOrZero(form.discount);
    const QString discountError = PurchaseTotals::discountError(all, discount);
    if (!discountError.isEmpty())
        throw AppError(discountError, QStringLiteral("VALIDATION"));
    QList<PurchaseLine> lines;
    for (const PurchaseLine &line : all)
        if (line.counts())
            lines.append(line);

    QString status = form.status.isEmpty() ? QStringLiteral("draft") : form.status;
    if (status != QLatin1String("draft") && status != kReceived && status != QLatin1String("cancelled"))
        throw AppError(t("validate.required", {{"field", t("Status")}}), QStringLiteral("VALIDATION"));

    const QString now = stamp::nowLocal();
    const QString purchaseDate = form.purchaseDate.trimmed().isEmpty() ? now : form.purchaseDate.trimmed();
    const QVariant supplierId = orNull(form.supplierId);
    const QVariant invoiceNumber = orNull(form.invoiceNumber.trimmed());
    const QVariant method = storedPaymentMethod(form.paymentMethod);
    ShiftStore &shift = m_session.store<ShiftStore>();

    const qint64 id = QueryBuilder::transaction([&](QueuedConnection &) -> qint64 {
        readTaxRates(lines);
        const PurchaseTotals totals = PurchaseTotals::compute(lines, discount);
        const double grand = totals.grandTotal;
        const double paid = std::max(0.0, std::min(finiteOrZero(num::fromValue(form.paidAmount, 0)), grand));
        const double newDue = status == kReceived ? grand - paid : 0.0;

        // The stored row, read inside the transaction: the screen's copy may be stale.
        std::optional<SqlRow> stored;
        if (existing) {
            const SqlRows rows = QueryBuilder::table("purchases").findById(existing->value("id"));
            if (rows.isEmpty())
                throw AppError(t("Record not found"), QStringLiteral("NOT_FOUND"));
            stored = rows.first();
            if (stored->text("status") == kReceived || hasPaymentsOrReturns(stored->value("id")))
                throw AppError(t("A received purchase cannot be edited"), QStringLiteral("PURCHASE_LOCKED"));
        }
        const qint64 branchId = stored ? stored->value("branch_id").toLongLong() : currentBranchId();
        const QVariant oldSupplier = stored ? orNull(stored->value("supplier_id")) : QVariant();
        const double oldDue = stored && stored->text("status") == kReceived ? balance::documentDue(*stored) : 0.0;

        if (!supplierId.isNull() && balance::isDue(newDue)) {
            const std::optional<SqlRow> contact = balance::findContact(supplierId);
            double current = contact ? contact->toDouble("balance") : 0.0;
            if (!oldSupplier.isNull() && oldSupplier.toLongLong() == supplierId.toLongLong())
                current -= oldDue;
            balance::assertCreditLimit(contact, current + newDue);
        }

        SqlRecord record{{"supplier_id", supplierId},
                         {"invoice_number", invoiceNumber},
                         {"purchase_date", purchaseDate},
                         {"status", status},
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
            if (status == kReceived) {
                // Received now: the open shift takes the purchase and the cash paid; the shift
                // that held the draft keeps its figures.
                const bool sameShift = !openShift.isNull() && openShift == stored->value("shift_id");
                delta.totalPurchases = sameShift ? grand - stored->toDouble("grand_total") : grand;
                delta.cashOut = cashPaid(status, method, grand, paid);
                record.append({"shift_id", orNull(openShift)});
            }
            QueryBuilder::table("purchases").where("id", purchaseId).update(record);
            QueryBuilder::table("purchase_items").where("purchase_id", purchaseId).destroy();
            shift.applyTotals(delta);
        } else {
            record.append({"branch_id", branchId});
            record.append({"shift_id", orNull(openShift)});
            record.append({"created_at", now});
            purchaseId = QueryBuilder::table("purchases").insert(record).lastInsertId;
            shift.recordPurchase(grand, paid, method.toString(), status);
        }

        if (!lines.isEmpty()) {
            QList<SqlRecord> items;
            items.reserve(lines.size());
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

        syncStockMovements(purchaseId, status,
                           {invoiceNumber, purchaseDate, branchId, discount, totals.subtotal, lines});

        if (!oldSupplier.isNull() && oldDue != 0)
            balance::adjustContactBalance(oldSupplier, -oldDue);
        if (!supplierId.isNull() && newDue != 0)
            balance::adjustContactBalance(supplierId, newDue);
        return purchaseId;
    });

    const std::optional<SqlRow> row = findWithJoins(id);
    const SqlRow result = row.value_or(SqlRow());
    emit saved(result, !existing.has_value());
    return result;
}

void PurchaseStore::syncStockMovements(qint64 purchaseId, const QString &status, const PurchaseStockData &data)
{
    QueryBuilder::transaction([&](QueuedConnection &) {
        QueryBuilder::table("stock_movements")
            .where("source_type", QString(StockSourceType::Purchase))
            .where("source_id", purchaseId)
            .destroy();
        if (status != kReceived || data.lines.isEmpty())
            return;
        const QString reference = numbering::purchaseReference(data.invoiceNumber, purchaseId);
        const QString now = stamp::nowLocal();
        const QString occurredAt = data.occurredAt.isEmpty() ? now : data.occurredAt;
        const QVariantMap document{{QStringLiteral("discount"), data.discount}, {QStringLiteral("subtotal"), data.subtotal}};
        QList<SqlRecord> rows;
        rows.reserve(data.lines.size());
        for (const PurchaseLine &line : data.lines) {
            const QVariantMap costLine{{QStringLiteral("quantity"), line.quantity},
                                       {QStringLiteral("unit_factor"), line.unitFactor},
                                       {QStringLiteral("unit_cost"), line.unitCost},
                                       {QStringLiteral("discount"), line.discount}};
            rows.append({{"branch_id", data.branchId},
                         {"product_id", line.productId},
                         {"type", QString(StockMovementType::In)},
                         {"quantity", FifoCosting::round4(line.quantity * line.unitFactor)},
                         {"unit_cost", FifoCosting::netUnitCost(costLine, document)},
                         {"reason", QStringLiteral("purchase")},
                         {"reference", reference},
                         {"notes", QVariant()},
                         {"source_type", QString(StockSourceType::Purchase)},
                         {"source_id", purchaseId},
                         {"packing_date", orNull(line.packingDate)},
                         {"expiry_date", orNull(line.expiryDate)},
                         {"occurred_at", occurredAt},
                         {"created_at", now},
                         {"updated_at", now}});
        }
        QueryBuilder::table("stock_movements").pulckInsert(rows);
    });
}

std::optional<SqlRow> PurchaseStore::findWithJoins(const QVariant &id)
{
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
    return PurchaseLineReader::lines(QStringLiteral("purchase_items"), QStringLiteral("purchase_id"), purchaseId);
}

bool PurchaseStore::isEditable(const SqlRow &purchase)
{
    return purchase.text("status") != kReceived && !hasPaymentsOrReturns(purchase.value("id"));
}

SqlRows PurchaseStore::activeTaxRates()
{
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
    return QuickContactCreator(m_session).create({QString(ContactType::Supplier), name, mobile});
}
