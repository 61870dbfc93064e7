/*
 * Sets up the data that purchase tests work on and reads back what the stores wrote. The
 * constructor prepares the session, the static helpers insert products and tax rates straight into
 * their tables, and line() and form() build the input that a test hands to purchases() or
 * returns(). stockOf(), countOf() and footprint() then look at the database itself, so a check
 * doesn't depend on the answer of the store under test.
 */
#pragma once

#include "app/payments/LedgerFixture.h"

#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/purchases/PurchaseForm.h"
#include "app/purchases/PurchaseReturnStore.h"
#include "app/purchases/PurchaseStore.h"
#include "app/shell/SettingStore.h"

// A signed-in administrator, an open shift and short ways to build purchase forms.
class PurchaseFixture : public LedgerFixture
{
public:
    PurchaseFixture()
    {
        // Tests compare refusal messages word for word in English, so the language is fixed before
        // a store is used.
        Translator::instance().setLocale(QStringLiteral("en"));
        // Loading comes first, and the deferred setting is then laid over what was loaded.
        session->settings().load();
        // Purchases on account: the shop takes deferred payments.
        session->settings().set("allow_payment_deferred", true);
    }

    PurchaseStore &purchases() { return session->store<PurchaseStore>(); }
    PurchaseReturnStore &returns() { return session->store<PurchaseReturnStore>(); }
    ShiftStore &shifts() { return session->store<ShiftStore>(); }

    QVariant openShift() { return shifts().start(0).value("id"); }

    static qint64 addProduct(const QString &name, double costPrice = 0, const QVariant &barcode = {})
    {
        return QueryBuilder::table("products")
            .insert({{"name", name}, {"cost_price", costPrice}, {"barcode", barcode}})
            .lastInsertId;
    }
    static qint64 addTaxRate(const QString &name, double rate)
    {
        return QueryBuilder::table("tax_rates").insert({{"name", name}, {"rate", rate}}).lastInsertId;
    }

    static PurchaseLine line(qint64 productId, double quantity, double unitCost, double discount = 0,
                             double factor = 1, const QVariant &taxRateId = {})
    {
        PurchaseLine l;
        l.productId = productId;
        l.quantity = quantity;
        l.unitCost = unitCost;
        l.discount = discount;
        l.unitFactor = factor;
        l.taxRateId = taxRateId;
        return l;
    }

    // An unset paid amount stays an invalid QVariant, which is not the same input as 0 or a blank
    // text.
    static PurchaseForm form(const QList<PurchaseLine> &lines, const QString &status = QStringLiteral("received"),
                             const QVariant &paid = {}, const QString &method = QStringLiteral("cash"),
                             const QVariant &supplierId = {}, double discount = 0)
    {
        PurchaseForm f;
        f.lines = lines;
        f.status = status;
        f.paidAmount = paid;
        f.paymentMethod = method;
        f.supplierId = supplierId;
        f.discount = discount;
        return f;
    }

    // Ordered by id, so a test can rely on the order in which the movements were inserted.
    static SqlRows stockOf(const QString &sourceType, const QVariant &sourceId)
    {
        return QueryBuilder::table("stock_movements")
            .where("source_type", sourceType)
            .where("source_id", sourceId)
            .orderByAsc("id")
            .get();
    }

    static qint64 countOf(const QString &table) { return QueryBuilder::table(table).count(); }

    // Every table a purchase or a return writes, with its row count.
    static QList<qint64> footprint()
    {
        QList<qint64> counts;
        for (const char *table : {"purchases", "purchase_items", "purchase_returns", "purchase_return_items",
                                  "stock_movements", "payments"})
            counts << countOf(QLatin1String(table));
        // Row counts miss a change to an existing contact or shift, so their sums are added. The
        // inner COALESCE keeps one NULL column from turning the whole shift's sum into NULL, and
        // the outer one gives 0 for an empty table.
        const SqlRows sums = QueryBuilder::open()->select(
            QStringLiteral("SELECT (SELECT COALESCE(SUM(balance), 0) FROM contacts) AS b, "
                           "(SELECT COALESCE(SUM(COALESCE(total_purchases, 0) + COALESCE(total_purchases_refunds, 0) + COALESCE(cash_out, 0) + COALESCE(cash_in, 0)), 0)"
                           " FROM shifts) AS s"));
        // Held in thousandths as whole numbers to fit the list of counts: a balance of 12.5
        // becomes 12500.
        counts << qint64(sums.first().toDouble("b") * 1000) << qint64(sums.first().toDouble("s") * 1000);
        return counts;
    }
};
