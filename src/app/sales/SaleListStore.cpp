/*
 * Feeds the sales list page from SaleRecords instead of running a list query of its own. loadPage
 * copies the page, keyword and filters into the list state held by SaleRecords, lets it paginate,
 * and copies the rows and total back before it signals the change. refreshRow swaps a single row
 * without loading the page again. The two writing overrides refuse with READ_ONLY.
 */
#include "app/sales/SaleListStore.h"

#include "app/core/AppError.h"
#include "app/pos/SaleRecords.h"
#include "app/shell/PageSession.h"

namespace {

ListStore::Options saleOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("sales.list");
    options.table = QStringLiteral("sales as s");
    options.searchColumns = {};
    options.nameColumn = QStringLiteral("invoice_number");
    options.dateColumn = QStringLiteral("invoice_date");
    return options;
}

// A cleared filter may hold an empty string; it becomes null here, like one never set, so the
// state has a single form for "no filter".
QVariant orNull(const QVariant &value)
{
    return value.isValid() && !value.isNull() && !value.toString().isEmpty() ? value : QVariant();
}

} // namespace

SaleListStore::SaleListStore(PageSession &session, QObject *parent) : ListStore(saleOptions(), parent), m_session(session)
{
    for (const char *name : {"status", "payment_method", "customer_id"})
        setFilter(QLatin1String(name), QVariant());
}

void SaleListStore::loadPage()
{
    SaleRecords &records = m_session.store<SaleRecords>();
    SaleListState &state = records.list();
    state.page = int(page());
    state.perPage = int(perPage());
    state.search = search();
    state.status = orNull(filter(QStringLiteral("status")));
    state.paymentMethod = orNull(filter(QStringLiteral("payment_method")));
    state.customerId = orNull(filter(QStringLiteral("customer_id")));
    state.dateRange = filter(QStringLiteral("date_range")).toList();
    // paginate() takes no arguments: it works from the state filled above, and the data and total
    // are read from that same state afterwards.
    records.paginate();
    rows() = state.data;
    setTotal(state.total);
    emit dataChanged();
}

void SaleListStore::refreshRow(const QVariant &saleId)
{
    const SqlRows fresh = SaleRecords::findWithJoins(saleId);
    // A sale that is not found keeps its old row, and no change is signalled.
    if (fresh.isEmpty())
        return;
    for (SqlRow &row : rows())
        if (row.value(QStringLiteral("id")).toLongLong() == saleId.toLongLong())
            row = fresh.first();
    emit dataChanged();
}

qint64 SaleListStore::createOrUpdate(const CheckedMap &, const std::optional<QVariant> &)
{
    throw AppError(QStringLiteral("Sales are written by the till"), QStringLiteral("READ_ONLY"));
}

void SaleListStore::destroy(const QVariant &)
{
    throw AppError(QStringLiteral("Sales are written by the till"), QStringLiteral("READ_ONLY"));
}
