#include "app/data/ProductDaySummary.h"

#include "app/core/AppError.h"
#include "app/data/QueryBuilder.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

const QStringList &sumColumns()
{
    static const QStringList columns{QStringLiteral("sold_lines"),   QStringLiteral("sold_qty"),
                                     QStringLiteral("sold_total"),   QStringLiteral("sold_cost"),
                                     QStringLiteral("returned_qty"), QStringLiteral("returned_total"),
                                     QStringLiteral("returned_cost")};
    return columns;
}

// INSERT of grouped rows that adds to the rows already there for the same key.
QString addingInsert(const QString &select, SqlDialect dialect)
{
    QStringList adds;
    for (const QString &column : sumColumns())
        adds.append(dialect == SqlDialect::Mysql ? QStringLiteral("%1 = %1 + VALUES(%1)").arg(column)
                                                 : QStringLiteral("%1 = %1 + excluded.%1").arg(column));
    return QStringLiteral("INSERT INTO ") + QLatin1String(productdays::Table) +
           QStringLiteral(" (day, branch_id, product_id, ") + sumColumns().join(QStringLiteral(", ")) + QStringLiteral(") ") +
           select +
           (dialect == SqlDialect::Mysql ? QStringLiteral(" ON DUPLICATE KEY UPDATE ")
                                         : QStringLiteral(" ON CONFLICT (day, branch_id, product_id) DO UPDATE SET ")) +
           adds.join(QStringLiteral(", "));
}

// The lines of completed sales (of one sale with `oneSale`), grouped by day, branch, product.
QString soldSelect(SqlDialect dialect, bool oneSale)
{
    return QStringLiteral("SELECT %1, COALESCE(s.branch_id, 0), si.product_id, COUNT(*), SUM(si.quantity * "
                          "COALESCE(si.unit_factor, 1)), SUM(COALESCE(si.line_total, 0)), SUM(si.quantity * "
                          "COALESCE(si.unit_cost, 0)), 0, 0, 0 FROM sales s JOIN sale_items si ON si.sale_id = s.id WHERE "
                          "s.status = 'completed'%2 GROUP BY %1, COALESCE(s.branch_id, 0), si.product_id")
        .arg(productdays::daySql(QStringLiteral("s.invoice_date"), dialect),
             oneSale ? QStringLiteral(" AND s.id = ?") : QString());
}

// The lines of returns against a sale (of one return with `oneReturn`), grouped the same way.
QString returnedSelect(SqlDialect dialect, bool oneReturn)
{
    return QStringLiteral("SELECT %1, COALESCE(sr.branch_id, 0), sri.product_id, 0, 0, 0, 0, SUM(sri.quantity * "
                          "COALESCE(sri.unit_factor, 1)), SUM(COALESCE(sri.line_total, 0)), SUM(sri.quantity * "
                          "COALESCE(sri.unit_cost, 0)) FROM sale_returns sr JOIN sale_return_items sri ON "
                          "sri.sale_return_id = sr.id WHERE sr.sale_id IS NOT NULL%2 GROUP BY %1, COALESCE(sr.branch_id, 0), "
                          "sri.product_id")
        .arg(productdays::daySql(QStringLiteral("sr.return_date"), dialect),
             oneReturn ? QStringLiteral(" AND sr.id = ?") : QString());
}

// The server groups every sale line by day, branch and product in an in-memory table; past
// the session's tmp_table_size and max_heap_table_size (16 MB by default) it moves the table
// to disk and groups there, at about twice the time (a year of a supermarket, a million
// product days: 21-33 s against 10-17 s). For the rebuild the session lets that table grow to
// 256 MB (past it the server moves to disk as before), and has its own limits back afterwards,
// however the rebuild ends.
class LargerGroupingTables
{
public:
    explicit LargerGroupingTables(QueuedConnection &connection) : m_connection(connection)
    {
        const SqlRows rows = connection.select(
            QStringLiteral("SELECT @@tmp_table_size AS temporary, @@max_heap_table_size AS heap"));
        m_temporary = rows.value(0).toInt(QStringLiteral("temporary"));
        m_heap = rows.value(0).toInt(QStringLiteral("heap"));
        set(std::max(m_temporary, GroupingBytes), std::max(m_heap, GroupingBytes));
    }
    ~LargerGroupingTables()
    {
        try {
            set(m_temporary, m_heap);
        } catch (...) {
        }
    }
    LargerGroupingTables(const LargerGroupingTables &) = delete;
    LargerGroupingTables &operator=(const LargerGroupingTables &) = delete;

private:
    static constexpr qint64 GroupingBytes = 256LL * 1024 * 1024;

    void set(qint64 temporary, qint64 heap)
    {
        m_connection.execute(QStringLiteral("SET SESSION tmp_table_size = %1, max_heap_table_size = %2").arg(temporary).arg(heap));
    }

    QueuedConnection &m_connection;
    qint64 m_temporary = 0;
    qint64 m_heap = 0;
};

void requireTransaction()
{
    if (!QueryBuilder::inTransaction())
        throw AppError(QStringLiteral("The sales summary is only written inside the writer's transaction"),
                       QStringLiteral("NOT_IN_TRANSACTION"));
}

} // namespace

QString productdays::daySql(const QString &column, SqlDialect dialect)
{
    // A text date compares with a day as its first ten characters do, so the summary's day
    // selects exactly the documents a range of "column >= day AND column < next day" does.
    if (dialect == SqlDialect::Mysql)
        return QStringLiteral("COALESCE(DATE_FORMAT(") + column + QStringLiteral(", '%Y-%m-%d'), '')");
    return QStringLiteral("COALESCE(substr(") + column + QStringLiteral(", 1, 10), '')");
}

void productdays::addSale(qint64 saleId)
{
    requireTransaction();
    const SqlDialect dialect = dbDialect();
    QueryBuilder::open()->execute(addingInsert(soldSelect(dialect, true), dialect), {saleId});
}

void productdays::addReturn(qint64 returnId)
{
    requireTransaction();
    const SqlDialect dialect = dbDialect();
    QueryBuilder::open()->execute(addingInsert(returnedSelect(dialect, true), dialect), {returnId});
}

void productdays::rebuild(QueuedConnection &connection, SqlDialect dialect)
{
    const std::optional<LargerGroupingTables> larger =
        dialect == SqlDialect::Mysql ? std::make_optional<LargerGroupingTables>(connection) : std::nullopt;
    connection.execute(QStringLiteral("DELETE FROM ") + QLatin1String(Table));
    connection.execute(QStringLiteral("INSERT INTO ") + QLatin1String(Table) +
                       QStringLiteral(" (day, branch_id, product_id, ") + sumColumns().join(QStringLiteral(", ")) +
                       QStringLiteral(") ") + soldSelect(dialect, false));
    connection.execute(addingInsert(returnedSelect(dialect, false), dialect));
}
