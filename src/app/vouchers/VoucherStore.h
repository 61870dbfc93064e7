#pragma once

#include "app/data/DocumentKind.h"
#include "app/shell/ListStore.h"
#include "app/vouchers/VoucherOperations.h"

#include <optional>

class PageSession;

// The vouchers page's rows (with contact_name, contact_business_name and contact_type) and
// every write of a voucher: the signed-in user's rights, the cashier and open shift, and
// the voucher's cash in its shift, all in the voucher's own transaction. A voucher edited
// or cancelled after its shift closed leaves that shift's figures as they were stored.
class VoucherStore : public ListStore
{
    Q_OBJECT

public:
    explicit VoucherStore(PageSession &session, QObject *parent = nullptr);

    // A new voucher (existing: none) or an edit of `existing`. The amount is rounded to the
    // shop's digits first. The list gets the new row first or the edited row in place.
    VoucherResult save(const VoucherInput &input, const std::optional<SqlRow> &existing = std::nullopt);
    void cancel(const SqlRow &voucher, const QString &reason);

    std::optional<SqlRow> findWithJoins(const QVariant &id) const;

    // What a payable kind's documents of the contact still owe (the form's balance line).
    static OpenSummary openSummary(DocumentKind kind, const QVariant &contactId);
    static QList<SettledDocument> allocations(const QVariant &voucherId);

protected:
    QueryBuilder baseQuery() const override;
    void applyScope(QueryBuilder &query) const override;
    void applyFilters(QueryBuilder &query) const override;
    void applyOrder(QueryBuilder &query) const override;
    // The page through the contact's join; its count from the vouchers alone (below).
    void loadPage() override;

private:
    void requirePermission(const QString &permission) const;
    // Puts the stored row of `id` first (new) or in place of the old one.
    void refreshRow(qint64 id, bool creating);

    PageSession &m_session;
};
