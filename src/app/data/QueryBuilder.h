#pragma once

#include "app/data/DbDriver.h"
#include "app/data/QueryShape.h"
#include "app/data/SharedConnection.h"
#include "app/data/SqlStatement.h"

#include <QStringList>

#include <functional>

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
    // --- the shared connection (see SharedConnection) ---------------------------------

    static std::shared_ptr<QueuedConnection> open() { return SharedConnection::open(); }
    static void close() { SharedConnection::close(); }
    template <class Callback>
    static auto transaction(Callback &&callback) -> std::invoke_result_t<Callback, QueuedConnection &>
    {
        return SharedConnection::transaction(std::forward<Callback>(callback));
    }
    static bool inTransaction() { return SharedConnection::inTransaction(); }

    // --- building --------------------------------------------------------------------

    static QueryBuilder table(const QString &name);

    QueryBuilder &select(const QStringList &columns = {});
    template <class... Columns>
    QueryBuilder &select(const QString &first, const Columns &...rest)
    {
        return select(QStringList{first, rest...});
    }

    // Appends one raw select expression with the values its placeholders bind (an EXISTS
    // test, a piece such as `has_any_offer`). Like the select list, the text is written by the
    // programmer and never carries outside input; values are bound in text order.
    QueryBuilder &selectRaw(const QString &expression, const SqlValues &values = {});

    QueryBuilder &join(const QString &table, const QString &first, const QString &op, const QString &second,
                       const QString &type = QStringLiteral("INNER"));
    // Joins a derived table: `table.sql` is "(SELECT ...) alias" (programmer-written), its
    // values bound where the text stands. `first` and `second` are columns or key expressions
    // such as COALESCE(p.parent_id, p.id).
    QueryBuilder &joinSub(const SqlStatement &table, const QString &first, const QString &op, const QString &second,
                          const QString &type = QStringLiteral("INNER"));
    QueryBuilder &leftJoinSub(const SqlStatement &table, const QString &first, const QString &op,
                              const QString &second);
    QueryBuilder &leftJoin(const QString &table, const QString &first, const QString &op, const QString &second);
    QueryBuilder &rightJoin(const QString &table, const QString &first, const QString &op, const QString &second);

    QueryBuilder &where(const QString &column, const QString &op, const QVariant &value,
                        const QString &type = QStringLiteral("AND"));
    QueryBuilder &where(const QString &column, const QVariant &value);
    QueryBuilder &orWhere(const QString &column, const QString &op, const QVariant &value);
    QueryBuilder &orWhere(const QString &column, const QVariant &value);
    QueryBuilder &whereIn(const QString &column, const QVariantList &values);
    QueryBuilder &orWhereIn(const QString &column, const QVariantList &values);
    // A contains-match: the text is bound with its %, _ and the escape character escaped, so
    // they match only themselves.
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

    // Compares and orders this text column code point by code point on both engines, as
    // SQLite's default collation does (the server's tables ignore case, accents and trailing
    // blanks): for a keyset read whose order is also kept in memory, so the two agree. Covers
    // this builder's conditions and order on the column.
    QueryBuilder &byCodePoint(const QString &column);
    // Keeps the planner off this column's indexes in the builder's conditions on it. For a
    // look-up by ids: without statistics SQLite takes an equality on an indexed column (a
    // top-level product's null parent, say) for a few rows, and walks the index over every
    // such row rather than look the ids up.
    QueryBuilder &withoutIndex(const QString &column);

    // Renders for the given dialect (tests); the default is the build's dialect.
    QueryBuilder &dialect(SqlDialect dialect);

    // --- running ---------------------------------------------------------------------

    SqlRows get();
    // The same rows one at a time (see SqlConnection::selectEach); the reader returns false
    // to stop.
    void each(const SqlRowReader &read);
    SqlRows first();
    SqlRows findById(const QVariant &id, const QString &column = QStringLiteral("id"));
    bool exists();
    qint64 count();
    QVariant max(const QString &column);
    SqlPage paginate(qint64 perPage, qint64 page);
    SqlExecResult insert(const SqlRecord &record);
    // The same for a record written in place, insert({{"name", value}, ...}): bound where it
    // stands, without a list of its own.
    SqlExecResult insert(std::initializer_list<std::pair<QString, QVariant>> record);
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

    // "%" + the text with \, % and _ escaped by a backslash + "%".
    static QString containsPattern(const QString &text);

private:
    QueryBuilder &likeCondition(const QString &column, const QString &text, const QString &type);
    explicit QueryBuilder(QString tableName);

    QueryBuilder &orderBy(const QString &column, const QString &direction);
    static SqlDialect buildDialect();

    QueryShape m_shape;
};
