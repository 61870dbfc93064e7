/*
 * Collects the parts of one SQL statement in m_shape, turns them into text with placeholders plus
 * a list of values, and runs it on the connection that open() returns. The chaining methods add to
 * the shape, the to... methods render it through QueryRenderer, and the running methods execute
 * the outcome. Texts for get, first, insert and update are kept in RenderedTextCache and reused;
 * then only the values are gathered again, in the order of the placeholders. A run does not reset
 * the shape, so a builder used twice still carries its earlier conditions, orders and limits.
 */
#include "app/data/QueryBuilder.h"

#include "app/core/AppError.h"
#include "app/core/SearchText.h"
#include "app/data/QueryRenderer.h"
#include "app/data/RenderedTextCache.h"
#include "app/data/SqlNames.h"

#include <cmath>

namespace {

// Picks the branch that when() takes. An invalid or null value, false, a zero or NaN of the listed
// number types and the empty string count as false. The string "0" is true because only its length
// matters, and so is an empty list.
bool truthy(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return d != 0.0 && !std::isnan(d);
    }
    case QMetaType::QString:
        return !value.toString().isEmpty();
    default:
        return true; // lists and records are objects, always truthy
    }
}

// QVariant::isNull() without its out-of-line meta type queries for the types conditions
// mostly compare with: for these a variant is null exactly when it is invalid or has its null
// flag set. Any other type asks QVariant.
bool isNullValue(const QVariant &value)
{
    // An invalid variant has no type interface, so it must be answered as null before the type id
    // is read through the pointer.
    const QtPrivate::QMetaTypeInterface *type = value.data_ptr().typeInterface();
    if (!type)
        return true;
    switch (type->typeId.loadRelaxed()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return value.data_ptr().is_null;
    default:
        return value.isNull();
    }
}

using Kind = RenderedTextCache::Kind;

// The value list of a statement whose text was kept: one list per thread, lent to one call at
// a time and emptied after it, so a statement that runs in a loop allocates no list. A call
// made while the list is lent (a timer during a lock wait) gets a list of its own.
class LentValues
{
public:
    // Takes the thread's list when no other call holds it. m_lent remembers the outcome, so the
    // destructor of a nested call, which works on m_own, neither empties the outer call's list nor
    // marks it as free.
    LentValues() : m_lent(!lentOut())
    {
        if (m_lent)
            lentOut() = true;
    }
    ~LentValues()
    {
        if (!m_lent)
            return;
        kept().clear(); // keeps the capacity, lets go of the values
        lentOut() = false;
    }
    LentValues(const LentValues &) = delete;
    LentValues &operator=(const LentValues &) = delete;

    SqlValues &list() { return m_lent ? kept() : m_own; }

private:
    static SqlValues &kept()
    {
        static thread_local SqlValues values;
        return values;
    }
    // Kept per thread like the list itself, so neither needs a lock.
    static bool &lentOut()
    {
        static thread_local bool lent = false;
        return lent;
    }

    bool m_lent;
    // Filled only when the thread's list was already lent.
    SqlValues m_own;
};

} // namespace

// --- building --------------------------------------------------------------------------

QueryBuilder::QueryBuilder(QString tableName)
{
    // The name is not checked here: table() does that first, and group() hands on a name the
    // builder already holds.
    m_shape.table = std::move(tableName);
    m_shape.dialect = buildDialect();
}

SqlDialect QueryBuilder::buildDialect()
{
    static const SqlDialect dialect = dbDialect(); // fixed at build time
    return dialect;
}

QueryBuilder QueryBuilder::table(const QString &name)
{
    sqlnames::requireTable(name);
    return QueryBuilder(name);
}

// Changes only how the text is rendered; the running methods still go to the connection of open().
QueryBuilder &QueryBuilder::dialect(SqlDialect dialect)
{
    m_shape.dialect = dialect;
    return *this;
}

QueryBuilder &QueryBuilder::select(const QStringList &columns)
{
    m_shape.columns = columns; // none: "*"
    // The columns of an earlier selectRaw() are replaced too, so their values must go with them;
    // otherwise the statement would bind more values than it has placeholders.
    m_shape.columnValues.clear();
    return *this;
}

QueryBuilder &QueryBuilder::selectRaw(const QString &expression, const SqlValues &values)
{
    // Each ? in the expression needs one value: "COALESCE(a, ?) + ?" takes two. A question mark
    // inside a quoted literal is counted as well.
    if (expression.count(QLatin1Char('?')) != values.size())
        throw AppError(QStringLiteral("selectRaw: %1 values for the placeholders of %2").arg(values.size()).arg(expression),
                       QStringLiteral("RECORD_SHAPE"));
    if (m_shape.columns.isEmpty()) // beside every column, as before the expression
        m_shape.columns.append(QStringLiteral("*"));
    m_shape.columns.append(expression);
    // Values are appended in step with their expressions, so they follow the order in which the
    // placeholders stand in the column list.
    m_shape.columnValues.append(values);
    return *this;
}

QueryBuilder &QueryBuilder::join(const QString &table, const QString &first, const QString &op,
                                 const QString &second, const QString &type)
{
    // Names and operators become part of the SQL text and cannot be bound as values, so each is
    // checked before the join enters the shape.
    sqlnames::requireTable(table);
    sqlnames::requireColumn(first);
    sqlnames::requireColumn(second);
    sqlnames::requireComparison(op);
    // The type may come in any case; after this only INNER, LEFT and RIGHT pass.
    const QString joinType = type.toUpper();
    if (joinType != QStringView(u"INNER") && joinType != QStringView(u"LEFT") && joinType != QStringView(u"RIGHT"))
        throw AppError(QStringLiteral("Invalid join type: %1").arg(type), QStringLiteral("INVALID_SQL_NAME"));
    m_shape.joins.append(QueryShape::Join{joinType, table, first, op, second, {}});
    return *this;
}

// Joins a derived table instead of a named one. Its text must open with a parenthesis, and its own
// values travel inside the join entry, a list that join() leaves empty. RIGHT is refused here,
// though join() takes it.
QueryBuilder &QueryBuilder::joinSub(const SqlStatement &table, const QString &first, const QString &op,
                                    const QString &second, const QString &type)
{
    if (!table.sql.trimmed().startsWith(QLatin1Char('(')))
        throw AppError(QStringLiteral("Invalid derived table: %1").arg(table.sql), QStringLiteral("INVALID_SQL_NAME"));
    sqlnames::requireKeyExpression(first);
    sqlnames::requireKeyExpression(second);
    sqlnames::requireComparison(op);
    const QString joinType = type.toUpper();
    if (joinType != QStringView(u"INNER") && joinType != QStringView(u"LEFT"))
        throw AppError(QStringLiteral("Invalid join type: %1").arg(type), QStringLiteral("INVALID_SQL_NAME"));
    m_shape.joins.append(QueryShape::Join{joinType, table.sql, first, op, second, table.values});
    return *this;
}

QueryBuilder &QueryBuilder::leftJoinSub(const SqlStatement &table, const QString &first, const QString &op,
                                        const QString &second)
{
    return joinSub(table, first, op, second, QStringLiteral("LEFT"));
}

QueryBuilder &QueryBuilder::leftJoin(const QString &table, const QString &first, const QString &op,
                                     const QString &second)
{
    return join(table, first, op, second, QStringLiteral("LEFT"));
}

QueryBuilder &QueryBuilder::rightJoin(const QString &table, const QString &first, const QString &op,
                                      const QString &second)
{
    return join(table, first, op, second, QStringLiteral("RIGHT"));
}

// The other where, whereIn and like forms all end here. The operator comes back from
// requireOperator() in the form the comparisons below expect. IN and NOT IN store their values as
// a list, apart from the single value; any other operator stores one value together with whether
// it is null.
QueryBuilder &QueryBuilder::where(const QString &column, const QString &op, const QVariant &value,
                                  const QString &type)
{
    sqlnames::requireColumn(column);
    QString normalized = sqlnames::requireOperator(op);
    // The type is compared by setting bit 0x20 of both characters, which turns "O" (0x4F) into "o"
    // (0x6F), so "OR", "Or" and "or" all match. Any other type, an unknown one included, becomes
    // AND.
    static const QString orType = QStringLiteral("OR"), andType = QStringLiteral("AND");
    // "OR" in any case; no other character folds to an ASCII "o" or "r".
    const bool isOr = type.size() == 2 && (type.at(0).unicode() | 0x20) == u'o' && (type.at(1).unicode() | 0x20) == u'r';
    const QString &joinType = isOr ? orType : andType;
    // Made whole and moved in: assigning into a made condition costs more than the condition.
    // (Braces, not emplace_back's parentheses: every C++20 compiler takes an aggregate so.)
    if (normalized == QStringView(u"IN") || normalized == QStringView(u"NOT IN"))
        m_shape.wheres.append(QueryShape::Condition{joinType, column, std::move(normalized), QVariant(), value.toList(),
                                                    nullptr, false, false, true});
    else
        m_shape.wheres.append(QueryShape::Condition{joinType, column, std::move(normalized), value, QVariantList(), nullptr,
                                                    false, isNullValue(value), false});
    return *this;
}

QueryBuilder &QueryBuilder::where(const QString &column, const QVariant &value)
{
    return where(column, QStringLiteral("="), value);
}

QueryBuilder &QueryBuilder::orWhere(const QString &column, const QString &op, const QVariant &value)
{
    return where(column, op, value, QStringLiteral("OR"));
}

QueryBuilder &QueryBuilder::orWhere(const QString &column, const QVariant &value)
{
    return where(column, QStringLiteral("="), value, QStringLiteral("OR"));
}

QueryBuilder &QueryBuilder::whereIn(const QString &column, const QVariantList &values)
{
    // The list is wrapped in a single variant to fit the general where(), which takes it apart
    // again with toList().
    return where(column, QStringLiteral("IN"), QVariant(values));
}

QueryBuilder &QueryBuilder::orWhereIn(const QString &column, const QVariantList &values)
{
    return where(column, QStringLiteral("IN"), QVariant(values), QStringLiteral("OR"));
}

// Builds a LIKE pattern that finds the text anywhere, taken literally. The wildcards % and _ get a
// backslash, and so does the backslash itself, which would otherwise escape the character after
// it: "50%" becomes "%50\%%" and "a_b" becomes "%a\_b%". Empty text gives "%%", which matches any
// text that is not null.
QString QueryBuilder::containsPattern(const QString &text)
{
    QString pattern;
    // Room for the two outer percent signs and two escapes; with more escapes the string simply
    // grows.
    pattern.reserve(text.size() + 4);
    pattern += QChar(u'%');
    for (const QChar c : text) {
        if (c == QChar(u'\\') || c == QChar(u'%') || c == QChar(u'_'))
            pattern += QChar(u'\\');
        pattern += c;
    }
    pattern += QChar(u'%');
    return pattern;
}

QueryBuilder &QueryBuilder::likeCondition(const QString &column, const QString &text, const QString &type)
{
    SearchText::check(text); // every keyword search of the stores comes through here
    where(column, QStringLiteral("like"), containsPattern(text), type);
    // where() has just appended the condition, so last() is the right one and nothing may be
    // appended in between. The mark records that the pattern holds backslash escapes; a "like"
    // passed straight to where() stays unmarked.
    m_shape.wheres.last().escaped = true;
    return *this;
}

QueryBuilder &QueryBuilder::like(const QString &column, const QString &text)
{
    return likeCondition(column, text, QStringLiteral("AND"));
}

QueryBuilder &QueryBuilder::orLike(const QString &column, const QString &text)
{
    return likeCondition(column, text, QStringLiteral("OR"));
}

// Lets the callback fill a builder of its own and stores the resulting conditions as one nested
// condition, so "b = 2 OR c = 3" stays together beside the outer ones. Only the conditions are
// taken over: a join, order or limit set inside the callback is lost. A callback that adds nothing
// still leaves a nested condition with an empty list.
QueryBuilder &QueryBuilder::group(const std::function<void(QueryBuilder &)> &callback)
{
    QueryBuilder inner(m_shape.table);
    // The constructor sets the build's dialect, so one chosen with dialect() has to be passed on
    // for the callback to see it.
    inner.m_shape.dialect = m_shape.dialect;
    callback(inner);
    QueryShape::Condition condition;
    condition.nested = std::make_shared<QueryShape::Conditions>(std::move(inner.m_shape.wheres));
    m_shape.wheres.append(std::move(condition));
    return *this;
}

// Applies part of a query only when a value is given, such as an optional filter. The callback
// works on this builder itself, not on a copy, and also receives the value. Either callback may be
// empty: a true value without a callback changes nothing and does not fall through to `otherwise`.
QueryBuilder &QueryBuilder::when(const QVariant &value, const WhenCallback &callback, const WhenCallback &otherwise)
{
    if (truthy(value)) {
        if (callback)
            callback(*this, value);
    } else if (otherwise) {
        otherwise(*this, value);
    }
    return *this;
}

// The last call wins, and paginate() overwrites both limit and offset.
QueryBuilder &QueryBuilder::limit(qint64 value)
{
    m_shape.limit = value;
    return *this;
}

QueryBuilder &QueryBuilder::offset(qint64 value)
{
    m_shape.offset = value;
    return *this;
}

QueryBuilder &QueryBuilder::orderByAsc(const QString &column)
{
    return orderBy(column, QStringLiteral("ASC"));
}

QueryBuilder &QueryBuilder::orderByDesc(const QString &column)
{
    return orderBy(column, QStringLiteral("DESC"));
}

QueryBuilder &QueryBuilder::orderBy(const QString &column, const QString &direction)
{
    sqlnames::requireColumn(column);
    // A column is sorted by once. After name ASC, id ASC, a call for name DESC gives name DESC, id
    // ASC. Names are compared as written, so "name" and "p.name" count as two columns.
    for (auto &order : m_shape.orders) {
        if (order.first == column) { // keeps its place, takes the new direction
            order.second = direction;
            return *this;
        }
    }
    m_shape.orders.append({column, direction});
    return *this;
}

QueryBuilder &QueryBuilder::byCodePoint(const QString &column)
{
    sqlnames::requireColumn(column);
    // Listed once, however often it is asked for.
    if (!m_shape.codePointColumns.contains(column))
        m_shape.codePointColumns.append(column);
    return *this;
}

QueryBuilder &QueryBuilder::withoutIndex(const QString &column)
{
    sqlnames::requireColumn(column);
    if (!m_shape.unindexedColumns.contains(column))
        m_shape.unindexedColumns.append(column);
    return *this;
}

QueryBuilder &QueryBuilder::groupBy(const QStringList &columns)
{
    // All names are checked before the first is added. Repeated calls add to the groups, whereas
    // select() replaces its columns.
    for (const QString &column : columns)
        sqlnames::requireColumn(column);
    m_shape.groups.append(columns);
    return *this;
}

// --- statements: kept texts are reused, anything else is rendered ------------------------

SqlStatement QueryBuilder::toGet() const
{
    const QueryRenderer renderer(m_shape);
    // A kept text holds placeholders only, so the current values are read from the shape on each
    // call. appendSelectValues() must list them in the same order as renderer.get(), or they would
    // be bound to the wrong places.
    if (const QString *sql = RenderedTextCache::find(RenderedTextCache::Kind::Get, m_shape)) {
        SqlStatement statement{*sql, {}};
        renderer.appendSelectValues(statement.values);
        return statement;
    }
    SqlStatement statement = renderer.get();
    // The empty braces stand where inserts and updates pass the record's fields; a select has
    // none.
    RenderedTextCache::keep(RenderedTextCache::Kind::Get, m_shape, {}, statement.sql);
    return statement;
}

SqlStatement QueryBuilder::toFirst() const
{
    // Kept under a kind of its own, because this text ends in LIMIT 1 and get() must not pick it
    // up for the same shape. On a miss it builds on toGet(), which finds or keeps the
    // longer-running text as well.
    if (const QString *sql = RenderedTextCache::find(RenderedTextCache::Kind::First, m_shape)) {
        SqlStatement statement{*sql, {}};
        QueryRenderer(m_shape).appendSelectValues(statement.values);
        return statement;
    }
    SqlStatement statement = toGet();
    statement.sql += QStringView(u" LIMIT 1");
    RenderedTextCache::keep(RenderedTextCache::Kind::First, m_shape, {}, statement.sql);
    return statement;
}

SqlStatement QueryBuilder::toExists() const
{
    // Rendered on each call, like the count, total, max, bulk, delete and upsert statements below.
    return QueryRenderer(m_shape).exists();
}

SqlStatement QueryBuilder::toCount() const
{
    return QueryRenderer(m_shape).count();
}

SqlStatement QueryBuilder::toTotal() const
{
    return QueryRenderer(m_shape).total();
}

SqlStatement QueryBuilder::toMax(const QString &column) const
{
    return QueryRenderer(m_shape).max(column);
}

SqlStatement QueryBuilder::toInsert(const SqlRecord &record) const
{
    // The record decides the column list, so its fields are looked up together with the shape. On
    // a hit the values follow in the record's own order, which is the order of the placeholders.
    if (const QString *sql = RenderedTextCache::find(RenderedTextCache::Kind::Insert, m_shape, fieldsOf(record))) {
        SqlStatement statement{*sql, {}};
        statement.values.reserve(record.size());
        for (const auto &field : record)
            statement.values.append(field.second);
        return statement;
    }
    // One renderer method serves a single row and many: it takes a pointer to the first record and
    // a count.
    SqlStatement statement = QueryRenderer(m_shape).insert(&record, 1);
    RenderedTextCache::keep(RenderedTextCache::Kind::Insert, m_shape, fieldsOf(record), statement.sql);
    return statement;
}

SqlStatement QueryBuilder::toPulckInsert(const QList<SqlRecord> &records) const
{
    return QueryRenderer(m_shape).insert(records.constData(), records.size());
}

SqlStatement QueryBuilder::toUpdate(const SqlRecord &record) const
{
    const QueryRenderer renderer(m_shape);
    if (const QString *sql = RenderedTextCache::find(RenderedTextCache::Kind::Update, m_shape, fieldsOf(record))) {
        SqlStatement statement{*sql, {}};
        // The record's values come first and the conditions' after them, as in "SET a = ?, b = ?
        // WHERE id = ?". The other way round, the id would be written into a column.
        for (const auto &field : record)
            statement.values.append(field.second);
        renderer.appendConditionValues(statement.values);
        return statement;
    }
    SqlStatement statement = renderer.update(record);
    RenderedTextCache::keep(RenderedTextCache::Kind::Update, m_shape, fieldsOf(record), statement.sql);
    return statement;
}

SqlStatement QueryBuilder::toPulckUpdate(const QList<SqlRecord> &records, const QString &key) const
{
    return QueryRenderer(m_shape).pulckUpdate(records, key);
}

SqlStatement QueryBuilder::toDestroy() const
{
    return QueryRenderer(m_shape).destroy();
}

SqlStatement QueryBuilder::toUpsert(const SqlRecord &record, const QStringList &conflictColumns) const
{
    const QueryRenderer renderer(m_shape);
    SqlStatement statement = renderer.insert(&record, 1);
    // Only text is added here while the values stay those of the insert, so the clause must not
    // bring placeholders of its own.
    statement.sql += renderer.upsertClause(record, conflictColumns);
    return statement;
}

SqlStatement QueryBuilder::toPulckUpsert(const QList<SqlRecord> &records, const QStringList &conflictColumns) const
{
    const QueryRenderer renderer(m_shape);
    SqlStatement statement = renderer.insert(records.constData(), records.size());
    // The clause is built from the first record alone and applies to all rows, so the records need
    // the same fields. first() also requires a list that is not empty.
    statement.sql += renderer.upsertClause(records.first(), conflictColumns);
    return statement;
}

QString QueryBuilder::quoteIdentifier(const QString &name) const
{
    return QueryRenderer(m_shape).quoteIdentifier(name);
}

QString QueryBuilder::quoteDotted(const QString &name) const
{
    return QueryRenderer(m_shape).quoteDotted(name);
}

// --- running ---------------------------------------------------------------------------

SqlRows QueryBuilder::get()
{
    // The short path for a shape whose text is already kept: no new text and, as a rule, no new
    // value list. Both the pinned text and the lent list stay in scope until the select has
    // returned.
    if (const RenderedTextCache::Pinned kept(Kind::Get, m_shape); kept) {
        LentValues lent;
        SqlValues &values = lent.list();
        QueryRenderer(m_shape).appendSelectValues(values);
        return open()->select(kept.sql(), values);
    }
    // Reached when no text is kept for this shape; toGet() renders it and offers it to the cache
    // for the next run.
    const SqlStatement statement = toGet();
    return open()->select(statement.sql, statement.values);
}

// Passes the rows to the reader through selectEach() instead of returning them as a list.
void QueryBuilder::each(const SqlRowReader &read)
{
    const SqlStatement statement = toGet();
    open()->selectEach(statement.sql, statement.values, read);
}

// Returns a list rather than a row: empty when nothing matches, otherwise with one row.
SqlRows QueryBuilder::first()
{
    if (const RenderedTextCache::Pinned kept(Kind::First, m_shape); kept) {
        LentValues lent;
        SqlValues &values = lent.list();
        QueryRenderer(m_shape).appendSelectValues(values);
        return open()->selectFirst(kept.sql(), values);
    }
    const SqlStatement statement = toFirst();
    return open()->selectFirst(statement.sql, statement.values);
}

// The id is added to the conditions already there and stays in the builder. A second lookup on the
// same builder would carry both ids, so each lookup needs a fresh one.
SqlRows QueryBuilder::findById(const QVariant &id, const QString &column)
{
    where(column, id);
    return first();
}

bool QueryBuilder::exists()
{
    const SqlStatement statement = toExists();
    const SqlRows rows = open()->selectFirst(statement.sql, statement.values);
    // The name must match the column alias in the rendered statement. No row at all counts as not
    // existing.
    return !rows.isEmpty() && rows.first().toInt(QStringLiteral("exists_value")) != 0;
}

qint64 QueryBuilder::count()
{
    const SqlStatement statement = toCount();
    const SqlRows rows = open()->selectFirst(statement.sql, statement.values);
    return rows.isEmpty() ? 0 : rows.first().toInt(QStringLiteral("count"));
}

QVariant QueryBuilder::max(const QString &column)
{
    const SqlStatement statement = toMax(column);
    const SqlRows rows = open()->selectFirst(statement.sql, statement.values);
    const QVariant value = rows.isEmpty() ? QVariant() : rows.first().value(QStringLiteral("max"));
    // MAX over no rows is NULL in SQL and is turned into 0 here, so a caller cannot tell an empty
    // table from one whose largest value is 0.
    return value.isNull() ? QVariant(qint64(0)) : value;
}

SqlPage QueryBuilder::paginate(qint64 perPage, qint64 page)
{
    // Set before toGet() reads the shape; they replace an earlier limit and offset and remain in
    // the builder afterwards.
    m_shape.limit = perPage;
    // Pages count from 1: with 20 rows a page, page 3 gives offset 40, which is rows 41 to 60.
    // Page 0 would give -20, so callers must pass 1 or more.
    m_shape.offset = (page - 1) * perPage;
    const auto connection = open();
    const SqlStatement rows = toGet();
    const SqlStatement total = toTotal();
    SqlPage result;
    result.rows = connection->select(rows.sql, rows.values);
    const SqlRows counted = connection->select(total.sql, total.values);
    result.total = counted.isEmpty() ? 0 : counted.first().toInt(QStringLiteral("count"));
    return result;
}

SqlExecResult QueryBuilder::insert(const SqlRecord &record)
{
    // An insert binds the record's own values, in its order.
    const SqlFields fields = fieldsOf(record);
    // On a hit no SqlStatement is built; the values are read straight from the record's fields,
    // whose order matches the placeholders.
    if (const RenderedTextCache::Pinned kept(Kind::Insert, m_shape, fields); kept)
        return open()->execute(kept.sql(), SqlValueView::secondsOf(fields));
    const SqlStatement statement = toInsert(record);
    return open()->execute(statement.sql, statement.values);
}

SqlExecResult QueryBuilder::insert(std::initializer_list<std::pair<QString, QVariant>> record)
{
    // Looks the text up with the pairs of the braced list themselves, so an SqlRecord is built
    // only when no text is kept yet. The pairs live until the call has ended, which covers the
    // run.
    const SqlFields fields(record.begin(), record.size());
    if (const RenderedTextCache::Pinned kept(Kind::Insert, m_shape, fields); kept)
        return open()->execute(kept.sql(), SqlValueView::secondsOf(fields));
    return insert(SqlRecord(record)); // rendered once, then kept
}

SqlExecResult QueryBuilder::pulckInsert(const QList<SqlRecord> &records)
{
    const SqlStatement statement = toPulckInsert(records);
    return open()->execute(statement.sql, statement.values);
}

SqlExecResult QueryBuilder::update(const SqlRecord &record)
{
    // Goes through toUpdate() even when the text is kept, because the values come from two places,
    // the record and the conditions, and have to be joined into one list.
    const SqlStatement statement = toUpdate(record);
    return open()->execute(statement.sql, statement.values);
}

SqlExecResult QueryBuilder::pulckUpdate(const QList<SqlRecord> &records, const QString &key)
{
    const SqlStatement statement = toPulckUpdate(records, key);
    return open()->execute(statement.sql, statement.values);
}

SqlExecResult QueryBuilder::destroy()
{
    const SqlStatement statement = toDestroy();
    return open()->execute(statement.sql, statement.values);
}

SqlExecResult QueryBuilder::upsert(const SqlRecord &record, const QStringList &conflictColumns)
{
    // Insert and update travel as one statement, so no other writer can add the row between a
    // check for it and the write.
    const SqlStatement statement = toUpsert(record, conflictColumns);
    return open()->execute(statement.sql, statement.values);
}

SqlExecResult QueryBuilder::pulckUpsert(const QList<SqlRecord> &records, const QStringList &conflictColumns)
{
    const SqlStatement statement = toPulckUpsert(records, conflictColumns);
    return open()->execute(statement.sql, statement.values);
}
