#include "app/purchases/PurchaseListStore.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"

namespace {

ListStore::Options purchaseOptions()
{
    ListStore::Options options;
    options.table = QStringLiteral("purchases as p");
    options.searchColumns = {QStringLiteral("p.invoice_number"), QStringLiteral("c.name"), QStringLiteral("c.business_name")};
    options.dateColumn = QStringLiteral("purchase_date");
    options.nameColumn = QStringLiteral("invoice_number");
    return options;
}

bool isSet(const QVariant &value)
{
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

} // namespace

PurchaseListStore::PurchaseListStore(PageSession &session, QObject *parent)
    : ListStore(purchaseOptions(), parent), m_session(session)
{
}

QueryBuilder PurchaseListStore::baseQuery() const
{
    return QueryBuilder::table(options().table)
        .leftJoin(QStringLiteral("contacts as c"), "c.id", "=", "p.supplier_id")
        .select(QStringLiteral("p.*"), QStringLiteral("c.name AS supplier_name"),
                QStringLiteral("c.business_name AS supplier_business_name"), QStringLiteral("c.balance AS supplier_balance"));
}

void PurchaseListStore::applyScope(QueryBuilder &query) const
{
    if (const std::optional<qint64> branch = m_session.branches().scopedBranchId())
        query.where(QStringLiteral("p.branch_id"), *branch);
}

void PurchaseListStore::applyFilters(QueryBuilder &query) const
{
    ListStore::applyFilters(query);
    const QString status = filter(QStringLiteral("status")).toString();
    if (status == QLatin1String("draft") || status == QLatin1String("received") || status == QLatin1String("cancelled"))
        query.where(QStringLiteral("p.status"), status);
    if (const QVariant supplier = filter(QStringLiteral("supplier_id")); isSet(supplier))
        query.where(QStringLiteral("p.supplier_id"), supplier);
}

qint64 PurchaseListStore::createOrUpdate(const QVariantMap &, const std::optional<QVariant> &)
{
    throw AppError(t("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

void PurchaseListStore::destroy(const QVariant &)
{
    throw AppError(t("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}
