#pragma once

#include "app/shell/ListStore.h"

class PageSession;

// The sales list page's table state over the stored sale records (SaleRecords): the
// keyword, the filters status, payment_method ("deferred": no method), customer_id and
// date_range on the invoice date. Read only: sales are neither edited nor deleted here.
class SaleListStore : public ListStore
{
    Q_OBJECT

public:
    explicit SaleListStore(PageSession &session, QObject *parent = nullptr);

    // A row whose paid amount changed elsewhere (payments, commissions) read again.
    void refreshRow(const QVariant &saleId);

    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;
    void destroy(const QVariant &id) override;

protected:
    void loadPage() override;

private:
    PageSession &m_session;
};
