#pragma once

#include "app/sales/SaleReturnContext.h"
#include "app/sales/SaleReturnInput.h"
#include "app/shell/ListStore.h"

#include <optional>

class PageSession;

// Sales returns: the returns page's list (customer, a period on the return date, a branch),
// the return writer behind the right to create returns, and the reads of the refund
// dialogs and the return's details. A return is final: nothing here edits or deletes one.
class SaleReturnStore : public ListStore
{
    Q_OBJECT

public:
    explicit SaleReturnStore(PageSession &session, QObject *parent = nullptr);

    // Writes the return (SaleReturnWriter) with the session's cashier, branch and shift;
    // needs `sales_returns.create`. After COMMIT the return is read back and put first.
    SqlRow create(const SaleReturnInput &input);
    SqlRow create(const SaleReturnInput &input, const SaleReturnContext &context);

    // The sale's lines in id order with product_name (name and code), product_sku,
    // product_barcode, unit_barcode, unit_sku, product_type, tax_rate, unit_short_name,
    // unit_name, unit_is_fraction and returned_quantity.
    static SqlRows loadSaleItems(const QVariant &saleId);
    // The return with customer_name, customer_business_name, customer_balance and
    // sale_invoice_number.
    static std::optional<SqlRow> findWithJoins(const QVariant &id);
    // Its lines with product_name, product_sku, product_barcode, tax_rate, unit_short_name
    // and unit_name.
    static SqlRows findItems(const QVariant &id);
    // What is left to return of a line of loadSaleItems (never below 0).
    static double returnable(const SqlRow &saleItem);

    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;
    void destroy(const QVariant &id) override;

protected:
    QueryBuilder baseQuery() const override;
    void applyFilters(QueryBuilder &query) const override;

private:
    PageSession &m_session;
};
