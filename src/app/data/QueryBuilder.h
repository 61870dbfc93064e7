#pragma once

#include "app/data/DbDriver.h"
#include "app/data/QueuedConnection.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// A record to write: column names with their values, in the order they are rendered.
using SqlRecord = QList<QPair<QString, QVariant>>;

// A rendered statement: SQL text with "?" placeholders and the values bound to them.
struct SqlStatement
{
    QString sql;
    SqlValues values;
};

// One page of rows and the number of rows (or groups) the query matches without paging.
struct SqlPage
{
    SqlRows rows;
    qint64 total = 0;
};

// The one door to the database for plain reads and writes:
//
//   QueryBuilder::table("products as p")
//       .leftJoin("categories as c", "c.id", "=", "p.category_id")
//       .where("p.is_active", 1).like("p.name", search)
//       .orderByDesc("p.created_at").paginate(10, page);
//
// Values are always bound. Table names, columns, join columns, order and group columns and
// record keys are checked against a strict identifier pattern and operators against a fixed
// list; anything else fails before SQL is sent. The select list is raw SQL written by the
// programmer (expressions such as "COUNT(*) AS total") and must never carry outside input.
class QueryBuilder
{
public:
    // --- the shared connection -------------------------------------------------------

    // The shared connection, opened on first use; concurrent callers share one opening,
    // and a failed opening is retried by the next call.
    static std::shared_ptr<QueuedConnection> open();
    // Closes the shared connection after everything queued before; never fails.
    static void close();

    // Runs `callback(connection)` between BEGIN IMMEDIATE and COMMIT as one turn of the
    // access queue: no other thread's statement runs in between. Any exception rolls the
    // transaction back and reaches the caller unchanged. Called inside a transaction on the
    // same thread it joins it through a SAVEPOINT, so writers compose.
    template <class Callback>
    static auto transaction(Callback &&callback) -> std::invoke_result_t<Callback, QueuedConnection &>;

    // True while the calling thread is inside `transaction`.
    static bool inTransaction();

    // --- building --------------------------------------------------------------------

    static QueryBuilder table(const QString &name);

    QueryBuilder &select(const QStringList &columns = {});
    template <class... Columns>
    QueryBuilder &select(const QString &first, const Columns &...rest)
    {
        return select(QStringList{first, rest...});
    }

    QueryBuilder &join(const QString &table, const QString &first, const QString &op, const QString &second,
                       const QString &type = QStringLiteral("INNER"));
    QueryBuilder &leftJoin(const QString &table, const QString &first, const QString &op, const QString &second);
    QueryBuilder &rightJoin(const QString &table, const QString &first, const QString &op, const QString &second);

    QueryBuilder &where(const QString &column, const QString &op, const QVariant &value,
                        const QString &type = QStringLiteral("AND"));
    QueryBuilder &where(const QString &column, const QVariant &value);
    QueryBuilder &orWhere(const QString &column, const QString &op, const QVariant &value);
    QueryBuilder &orWhere(const QString &column, const QVariant &value);
    QueryBuilder &whereIn(const QString &column, const QVariantList &values);
    QueryBuilder &orWhereIn(const QString &column, const QVariantList &values);
    QueryBuilder &like(const QString &column, const QString &text);
    QueryBuilder &orLike(const QString &column, const QString &text);
    QueryBuilder &group(const std::function<void(QueryBuilder &)> &callback);

    using WhenCallback = std::function<void(QueryBuilder &, const QVariant &)>;
    // Calls `callback` when `value` is truthy (as a script would judge it), else `otherwise`.
    QueryBuilder &when(const QVariant &value, const WhenCallback &callback, const WhenCallback &otherwise = {});

    QueryBuilder &limit(qint64 value);
    QueryBuilder &offset(qint64 value);
    QueryBuilder &orderByAsc(const QString &column = QStringLiteral("id"));
    QueryBuilder &orderByDesc(const QString &column = QStringLiteral("id"));
    QueryBuilder &groupBy(const QStringList &columns);
    template <class... Columns>
    QueryBuilder &groupBy(const QString &first, const Columns &...rest)
    {
        return groupBy(QStringList{first, rest...});
    }

    // Renders for the given dialect (tests); the default is the build's dialect.
    QueryBuilder &dialect(SqlDialect dialect);

    // --- running ---------------------------------------------------------------------

    SqlRows get();
    SqlRows first();
    SqlRows findById(const QVariant &id, const QString &column = QStringLiteral("id"));
    bool exists();
    qint64 count();
    QVariant max(const QString &column);
    SqlPage paginate(qint64 perPage, qint64 page);
    SqlExecResult insert(const SqlRecord &record);
    SqlExecResult pulckInsert(const QList<SqlRecord> &records);
    SqlExecResult update(const SqlRecord &record);
    SqlExecResult pulckUpdate(const QList<SqlRecord> &records, const QString &key = QStringLiteral("id"));
    SqlExecResult destroy();
    SqlExecResult upsert(const SqlRecord &record, const QStringList &conflictColumns);
    SqlExecResult pulckUpsert(const QList<SqlRecord> &records, const QStringList &conflictColumns);

    // --- rendering (what the operations above send) ----------------------------------

    SqlStatement toGet() const;
    SqlStatement toFirst() const;
    SqlStatement toExists() const;
    SqlStatement toCount() const;
    SqlStatement toMax(const QString &column) const;
    // The count behind `paginate`: with grouping, the number of groups.
    SqlStatement toTotal() const;
    SqlStatement toInsert(const SqlRecord &record) const;
    SqlStatement toPulckInsert(const QList<SqlRecord> &records) const;
    SqlStatement toUpdate(const SqlRecord &record) const;
    SqlStatement toPulckUpdate(const QList<SqlRecord> &records, const QString &key = QStringLiteral("id")) const;
    SqlStatement toDestroy() const;
    SqlStatement toUpsert(const SqlRecord &record, const QStringList &conflictColumns) const;
    SqlStatement toPulckUpsert(const QList<SqlRecord> &records, const QStringList &conflictColumns) const;

    QString quoteIdentifier(const QString &name) const;
    QString quoteDotted(const QString &name) const;

private:
    explicit QueryBuilder(QString tableName);

    struct Condition
    {
        QString type;
        QString column;
        QString op;
        QVariant value;
        QVariantList list;                            // operator IN
        std::shared_ptr<QList<Condition>> nested;     // a group
    };
    struct Join
    {
        QString type, table, first, op, second;
    };

    // Rendered texts are kept per thread and reused for builders of the same shape (same
    // table, names, operators, null tests and list sizes), so a hot statement renders once.
    enum class RenderKind : quint8 { Get, First, Insert, Update };
    struct Rendered;
    static std::vector<std::unique_ptr<Rendered>> &renderedTexts();
    const QString *findRendered(RenderKind kind, const SqlRecord *record) const;
    bool reuseSelectText(RenderKind kind, SqlStatement &statement) const;
    void keepRendered(RenderKind kind, const SqlRecord *record, const QString &sql) const;
    bool sameShape(const QueryBuilder &other) const;
    static bool sameConditions(const QList<Condition> &a, const QList<Condition> &b);
    static void collectConditionValues(const QList<Condition> &conditions, SqlValues &values);
    static void forgetValues(QList<Condition> &conditions);
    void collectPagingValues(SqlValues &values) const;

    QueryBuilder &orderBy(const QString &column, const QString &direction);
    void renderConditions(const QList<Condition> &conditions, QString &sql, SqlValues &values) const;
    void renderShortClauses(QString &sql, SqlValues &values) const;
    void renderFullClauses(QString &sql, SqlValues &values) const;
    void renderWhere(QString &sql, SqlValues &values) const;
    SqlStatement renderInsert(const SqlRecord *records, qsizetype count) const;
    QString upsertClause(const SqlRecord &record, const QStringList &conflictColumns) const;

    static void transactionTurn(const std::function<void(QueuedConnection &)> &body);

    QChar quoteChar() const;
    void appendIdentifier(QString &sql, QStringView name) const;
    void appendDotted(QString &sql, QStringView name) const;
    static SqlDialect buildDialect();
    static const QStringList &allColumns();

    QString m_table;
    QStringList m_columns = allColumns();
    QList<Condition> m_wheres;
    QList<Join> m_joins;
    QList<QPair<QString, QString>> m_orders;
    QStringList m_groups;
    std::optional<qint64> m_limit;
    std::optional<qint64> m_offset;
    SqlDialect m_dialect;
};

template <class Callback>
auto QueryBuilder::transaction(Callback &&callback) -> std::invoke_result_t<Callback, QueuedConnection &>
{
    using Result = std::invoke_result_t<Callback, QueuedConnection &>;
    if constexpr (std::is_void_v<Result>) {
        transactionTurn([&](QueuedConnection &connection) { callback(connection); });
    } else {
        std::optional<Result> result;
        transactionTurn([&](QueuedConnection &connection) { result.emplace(callback(connection)); });
        return std::move(*result);
    }
}
