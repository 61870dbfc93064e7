#pragma once

#include "host/sql/SqlRow.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class PageSession;

// The list state of the sales list with its filters.
struct SaleListState
{
    int tableKey = 0;
    int page = 1;
    int first = 0;
    int perPage = 10;
    qint64 total = 0;
    SqlRows data;
    QString search;
    QVariant status;
    QVariant customerId;
    QVariant paymentMethod; // PaymentMethods::Deferred: sales without a method
    QVariantList dateRange;
};

// Stored sales as the sales list, the till's dialogs, receipts and invoice messages read
// them. Read only.
class SaleRecords : public QObject
{
    Q_OBJECT
public:
    SaleRecords(PageSession &session, QObject *parent = nullptr);

    SaleListState &list() { return m_list; }
    void resetTableData();
    void resetFilters();
    void paginate();
    void prependSale(const SqlRow &sale);

    // The sale with its customer, delivery, marketer, table and shift names; empty when none.
    // Throws AppError FORBIDDEN unless the user may open the sales list, the till or the
    // message log's resend.
    static SqlRows findWithJoins(const QVariant &saleId);
    // The newest sales of every branch; with an invoice number only that sale.
    static SqlRows recentSales(int limit = 12, const QVariant &invoiceNumber = {});
    // The lines in id order with product, unit, offer and tax details, each with
    // `installment_contract` (a map with `items`, or null).
    static QList<QVariantMap> findItems(const QVariant &saleId);
    // sale_item_id -> the contract with its `items`.
    static QHash<qint64, QVariantMap> loadInstallmentContracts(const QVariant &saleId);

signals:
    void listChanged();

private:
    PageSession &m_session;
    SaleListState m_list;
};
