/*
 * Feeds a table from an account statement kept in memory. setStatement() flattens the statement
 * into m_all, and loadPage() later cuts the current page out of that list and announces it.
 */
#include "app/contacts/StatementListStore.h"

namespace {

ListStore::Options statementOptions()
{
    ListStore::Options options;
    options.table = QStringLiteral("contacts");
    options.hasSearch = false;
    options.nameColumn = QStringLiteral("title");
    return options;
}

const std::shared_ptr<const SqlRowShape> &rowShape()
{
    // The rows share one shape, and the order of its names must match the order of the values in
    // rowOf().
    static const auto shape = std::make_shared<const SqlRowShape>(
        QStringList{"date", "title", "number", "debit", "credit", "balance", "opening"});
    return shape;
}

SqlRow rowOf(const StatementRow &line, bool opening)
{
    return SqlRow(rowShape(), {line.date, line.title, line.number, line.debit, line.credit, line.balance,
                               qint64(opening ? 1 : 0)});
}

} // namespace

StatementListStore::StatementListStore(QObject *parent) : ListStore(statementOptions(), parent)
{
    setPerPage(20);
}

void StatementListStore::setStatement(const std::optional<AccountStatement> &statement)
{
    m_all.clear();
    if (statement) {
        m_all.reserve(statement->rows.size() + 1);
        StatementRow opening;
        opening.title = QStringLiteral("Previous Balance");
        opening.balance = statement->previousBalance;
        m_all.append(rowOf(opening, true));
        for (const StatementRow &line : statement->rows)
            m_all.append(rowOf(line, false));
    }
    // Back to the first page, since a shorter statement may not reach the page shown before.
    setPage(1);
    setFirst(0);
}

void StatementListStore::loadPage()
{
    const qint64 size = perPage();
    // Both ends are capped at the row count: with 45 rows, page 3 holds rows 40 to 44 and page 4
    // is empty.
    const qint64 start = std::min<qint64>((page() - 1) * size, m_all.size());
    const qint64 end = std::min<qint64>(start + size, m_all.size());
    rows() = m_all.mid(start, end - start);
    setTotal(m_all.size());
    emit dataChanged();
}
