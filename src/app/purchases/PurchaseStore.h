#pragma once

#include "app/data/PurchaseStatus.h"
#include "app/purchases/PurchaseForm.h"
#include "app/purchases/PurchaseStockData.h"
#include "host/sql/SqlRow.h"

#include <QObject>

#include <optional>

class PageSession;

// The purchase writer and its look-ups. A save runs in one transaction: the row, its lines,
// its stock rows, the open shift's totals and the supplier's balance go in together or not
// at all, and `saved` is emitted only after COMMIT. A purchase is edited only while it is
// neither received nor paid nor returned; receiving it is the moment its goods and cash
// count (stock, the supplier's due, the open shift's cash out).
class PurchaseStore : public QObject
{
    Q_OBJECT
public:
    explicit PurchaseStore(PageSession &session, QObject *parent = nullptr);

    // The saved purchase as findWithJoins reads it. Throws CreditLimitError before any write,
    // AppError for a refused edit, a discount above its cap or a missing right.
    SqlRow createOrUpdate(const PurchaseForm &form, const std::optional<SqlRow> &existing = std::nullopt);

    // Rewrites the purchase's "in" rows: none unless received.
    static void syncStockMovements(qint64 purchaseId, PurchaseStatus status, const PurchaseStockData &data);

    // The purchase with supplier_name, supplier_business_name and supplier_balance.
    static std::optional<SqlRow> findWithJoins(const QVariant &id);
    // Its lines in id order with product_name, product_sku, product_barcode, tax_rate,
    // unit_short_name and unit_name (the line's name, else the chosen unit's, else the
    // product's own unit's).
    static SqlRows findItems(const QVariant &purchaseId);
    // Whether the edit path may open the purchase (not received, no payments, no returns).
    static bool isEditable(const SqlRow &purchase);

    // The active tax rates by name, for the lines' tax list.
    static SqlRows activeTaxRates();
    static std::optional<SqlRow> findSupplierByMobile(const QString &mobile);
    // A new supplier with the next supplier number.
    SqlRow createSupplier(const QString &name, const QString &mobile);

signals:
    void saved(const SqlRow &purchase, bool created);

private:
    void requirePermission(const QString &permission) const;

    PageSession &m_session;
};
