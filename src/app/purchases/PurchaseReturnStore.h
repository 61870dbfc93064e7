#pragma once

#include "app/purchases/PurchaseReturnRequest.h"
#include "host/sql/SqlRow.h"

#include <QObject>

#include <optional>

class PageSession;

// The purchase return writer and its look-ups. A return is made from a received purchase,
// line by line up to what is left of each line, in one transaction: the number, the row,
// its lines, the stock leaving at the cost it came in at, the open shift's refunds and the
// supplier's balance. `saved` is emitted after COMMIT.
class PurchaseReturnStore : public QObject
{
    Q_OBJECT
public:
    explicit PurchaseReturnStore(PageSession &session, QObject *parent = nullptr);

    SqlRow create(const PurchaseReturnRequest &request);

    // The purchase's lines in id order with product_name (display name), product_sku,
    // product_barcode, unit_barcode, unit_sku, tax_rate, unit_short_name, unit_name,
    // unit_is_fraction and returned_quantity.
    static SqlRows loadPurchaseItems(const QVariant &purchaseId);
    // The return with supplier_name, supplier_business_name, supplier_balance and
    // purchase_invoice_number.
    static std::optional<SqlRow> findWithJoins(const QVariant &id);
    static SqlRows findItems(const QVariant &returnId);

signals:
    void saved(const SqlRow &purchaseReturn);

private:
    PageSession &m_session;
};
