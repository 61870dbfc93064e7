/*
 * Supplies the queries behind a list of shifts: the base rows with the cashier's name, narrowed to
 * a branch and by filters, then ordered. The overrides only add to the query they are given, and
 * they rely on the aliases s and u set in the table option and the join.
 */
#include "app/operations/ShiftListStore.h"

#include "app/data/ShiftStatus.h"
#include "app/operations/ShiftStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"

namespace {

ListStore::Options shiftOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("shifts.list");
    options.table = QStringLiteral("shifts as s");
    options.searchColumns = {QStringLiteral("s.shift_number"), QStringLiteral("s.notes"), QStringLiteral("u.name")};
    options.dateColumn = QStringLiteral("start_time");
    options.nameColumn = QStringLiteral("shift_number");
    return options;
}

// An empty string counts as not set, so a cleared filter does not search for an empty user id.
bool isSet(const QVariant &value)
{
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

} // namespace

ShiftListStore::ShiftListStore(PageSession &session, QObject *parent) : ListStore(shiftOptions(), parent), m_session(session)
{
}

QueryBuilder ShiftListStore::baseQuery() const
{
    // The left join keeps shifts whose user row is gone, with a NULL cashier_name.
    return QueryBuilder::table(options().table)
        .select(QStringLiteral("s.*"), QStringLiteral("u.name AS cashier_name"))
        .leftJoin(QStringLiteral("users as u"), "u.id", "=", "s.user_id");
}

void ShiftListStore::applyScope(QueryBuilder &query) const
{
    if (const std::optional<qint64> branch = m_session.branches().scopedBranchId())
        query.where(QStringLiteral("s.branch_id"), *branch);
}

void ShiftListStore::applyFilters(QueryBuilder &query) const
{
    ListStore::applyFilters(query);
    const QString status = filter(QStringLiteral("status")).toString();
    // A status that shiftStatusOf does not recognize is ignored instead of emptying the list.
    if (shiftStatusOf(status))
        query.where(QStringLiteral("s.status"), status);
    if (const QVariant cashier = filter(QStringLiteral("user_id")); isSet(cashier))
        query.where(QStringLiteral("s.user_id"), cashier);
}

void ShiftListStore::applyOrder(QueryBuilder &query) const
{
    // The id settles shifts with the same start time, so pages neither repeat nor skip a row.
    query.orderByDesc(QStringLiteral("s.start_time")).orderByDesc(QStringLiteral("s.id"));
}

void ShiftListStore::destroy(const QVariant &id)
{
    // Deletes first, then loads the page again so that it reflects the deletion.
    m_session.store<ShiftStore>().destroy(id);
    paginate();
}
