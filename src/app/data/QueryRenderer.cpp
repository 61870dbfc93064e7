// Rendering runs for every statement: let "+" chains build each text in one allocation.
#define QT_USE_QSTRINGBUILDER
#include "app/data/QueryRenderer.h"

#include "app/core/AppError.h"
#include "app/data/SqlNames.h"

#include <algorithm>

namespace {

using Condition = QueryShape::Condition;
using Conditions = QueryShape::Conditions;

// Appends the parts as they stand, with no quoting: the select list is ready SQL by the time it
// gets here. An empty list appends nothing, so get() handles that case itself by writing a star.
void appendJoined(QString &sql, const QStringList &parts)
{
    for (int i = 0; i < parts.size(); ++i) {
        if (i)
            sql += QStringView(u", ");
        sql += parts.at(i);
    }
}

// At least as many values as the conditions bind (a null test binds none); only sizes a list.
qsizetype conditionValueBound(const Conditions &conditions)
{
    qsizetype count = 0;
    // Each plain condition counts as at least 1 and a list as its length, so the sum can be too
    // high but never too low. For a = 1, b IN (three values) and c tested for null it gives 1 + 3
    // + 1 = 5, while 4 values are bound.
    for (const Condition &condition : conditions)
        count += condition.nested ? conditionValueBound(*condition.nested) : std::max<qsizetype>(1, condition.list.size());
    return count;
}

// Walks the tree in the same order as renderConditions and must pick the same values, because
// placeholders are matched by position alone. A null test adds nothing, an empty list adds
// nothing, and a group adds its members where it stands. A new kind of condition has to be handled
// in both functions, and in conditionValueBound.
void collectConditionValues(const Conditions &conditions, SqlValues &values)
{
    for (const Condition &condition : conditions) {
        if (condition.nested)
            collectConditionValues(*condition.nested, values);
        else if (condition.listValue)
            values.append(condition.list);
        else if (!condition.nullValue)
            values.append(condition.value);
    }
}

} // namespace

// Bulk statements take column names from the first record and values by position, so a record with
// another order would put values under the wrong columns. {name, price} followed by {price, name}
// is therefore refused, although both hold the same columns. The check for zero comes first
// because records[0] is read right after it.
void QueryRenderer::checkRecords(const SqlRecord *records, qsizetype count, const char *operation)
{
    if (count == 0)
        throw AppError(QStringLiteral("%1 needs at least one record").arg(QLatin1String(operation)),
                       QStringLiteral("EMPTY_RECORDS"));
    const SqlRecord &firstRecord = records[0];
    for (qsizetype r = 1; r < count; ++r) {
        const SqlRecord &record = records[r];
        bool same = record.size() == firstRecord.size();
        for (int i = 0; same && i < record.size(); ++i)
            same = record.at(i).first == firstRecord.at(i).first;
        if (!same)
            throw AppError(QStringLiteral("%1: every record must have the same columns in the same order")
                               .arg(QLatin1String(operation)),
                           QStringLiteral("RECORD_SHAPE"));
    }
}

// --- names -------------------------------------------------------------------------------

QChar QueryRenderer::quoteChar() const
{
    // MySQL by default reads text in double quotes as a string, so a column quoted that way would
    // turn into a constant. Backticks make it a name there.
    return m_shape.dialect == SqlDialect::Mysql ? QChar(u'`') : QChar(u'"');
}

// Wraps the name without doubling a quote character inside it, so the caller must pass a name that
// has already been checked as an identifier.
void QueryRenderer::appendIdentifier(QString &sql, QStringView name) const
{
    const QChar quote = quoteChar();
    sql += quote;
    sql += name;
    sql += quote;
}

// Quotes each part between dots on its own, since quoting the whole would name one column with a
// dot in it. With double quotes, p.name becomes "p"."name", and p.* becomes "p".* because a quoted
// star would be read as a column called *.
void QueryRenderer::appendDotted(QString &sql, QStringView name) const
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype dot = name.indexOf(QChar(u'.'), start);
        // A length of -1 takes everything up to the end, which is the last part or a name without
        // dots.
        const QStringView part = name.mid(start, dot < 0 ? -1 : dot - start);
        if (part == QStringView(u"*"))
            sql += part;
        else
            appendIdentifier(sql, part);
        if (dot < 0)
            return;
        sql += QChar(u'.');
        start = dot + 1;
    }
}

// Writes a column for a condition or for ORDER BY, so both use the same collation for a listed
// column. The look-up compares the exact spelling: listing p.name has no effect on a condition
// written with name.
void QueryRenderer::appendCompared(QString &sql, const QString &column) const
{
    appendDotted(sql, column);
    if (m_shape.codePointColumns.isEmpty() || !m_shape.codePointColumns.contains(column))
        return;
    // Both compare code points and count trailing blanks: SQLite's BINARY on its UTF-8 text,
    // and MariaDB's binary collation without padding (utf8mb4_bin would ignore the blanks).
    sql += m_shape.dialect == SqlDialect::Mysql ? QStringView(u" COLLATE utf8mb4_nopad_bin")
                                                : QStringView(u" COLLATE BINARY");
}

QString QueryRenderer::quoteIdentifier(const QString &name) const
{
    QString quoted;
    appendIdentifier(quoted, name);
    return quoted;
}

QString QueryRenderer::quoteDotted(const QString &name) const
{
    QString quoted;
    appendDotted(quoted, name);
    return quoted;
}

// --- clauses -----------------------------------------------------------------------------

void QueryRenderer::renderConditions(const Conditions &conditions, QString &sql, SqlValues &values) const
{
    for (int n = 0; n < conditions.size(); ++n) {
        const Condition &condition = conditions.at(n);
        if (n)
            sql += QChar(u' ');
        if (condition.nested) {
            if (n) {
                // A group has no connector of its own: it takes the one of its first member, which
                // the recursive call leaves out because it stands first there. After a condition
                // on a, a group of OR b, AND c gives a = ? OR (b = ? AND c = ?). An empty group
                // falls back to AND.
                const QString type = condition.nested->isEmpty() || condition.nested->first().type.isEmpty()
                                         ? QStringLiteral("AND")
                                         : condition.nested->first().type;
                sql += type + QChar(u' ');
            }
            sql += QChar(u'(');
            renderConditions(*condition.nested, sql, values);
            sql += QChar(u')');
            continue;
        }
        // The connector of the first condition is dropped, so a WHERE or a group that begins with
        // an OR condition doesn't start with a stray OR.
        if (n)
            sql += condition.type + QChar(u' ');
        // The constant replaces the whole condition, column included, and binds nothing, which
        // agrees with collectConditionValues appending an empty list. An operator starting with
        // "not" gives 1 = 1, since every row is outside an empty list. SQLite accepts IN () and
        // takes the ordinary path below.
        if (condition.listValue && condition.list.isEmpty() && m_shape.dialect == SqlDialect::Mysql) {
            // A server refuses "IN ()": nothing is in an empty list.
            sql += condition.op.startsWith(QLatin1String("not"), Qt::CaseInsensitive) ? QStringView(u"1 = 1") : QStringView(u"1 = 0");
            continue;
        }
        // In SQLite a unary plus turns the column into an expression, which an index on the column
        // can't serve, while the value compared stays the same. As with the collation, the column
        // must be spelled exactly as it was listed.
        if (!m_shape.unindexedColumns.isEmpty() && m_shape.unindexedColumns.contains(condition.column))
            sql += QChar(u'+');
        appendCompared(sql, condition.column);
        if (condition.listValue) {
            sql += QChar(u' ') + condition.op + QStringView(u" (");
            for (int i = 0; i < condition.list.size(); ++i) {
                sql += i ? QStringView(u", ?") : QStringView(u"?");
                values.append(condition.list.at(i));
            }
            sql += QChar(u')');
        } else if (condition.nullValue) {
            // In SQL a comparison with NULL is never true, so "= NULL" would match no row. The
            // test is written out instead and has no placeholder, so no value may be appended
            // here.
            const bool negated = condition.op == QStringView(u"!=") || condition.op == QStringView(u"<>") ||
                                 condition.op == QStringView(u"IS NOT");
            sql += negated ? QStringView(u" IS NOT NULL") : QStringView(u" IS NULL");
        } else {
            sql += QChar(u' ') + condition.op + QStringView(u" ?");
            // Both forms name a single backslash as the escape character. MySQL by default treats
            // a backslash in a string literal as an escape itself, so its SQL needs two, while
            // SQLite takes the one literally.
            if (condition.escaped)
                sql += m_shape.dialect == SqlDialect::Mysql ? QStringView(u" ESCAPE '\\\\'") : QStringView(u" ESCAPE '\\'");
            values.append(condition.value);
        }
    }
}

// Adds nothing when there are no conditions; an UPDATE or DELETE built on it then covers the whole
// table.
void QueryRenderer::renderWhere(QString &sql, SqlValues &values) const
{
    if (m_shape.wheres.isEmpty())
        return;
    sql += QStringView(u" WHERE ");
    renderConditions(m_shape.wheres, sql, values);
}

// The clauses that decide which rows match, shared by reads, counts and existence tests. Join
// values go in before the condition values because the joins stand earlier in the text. Table,
// type and both sides of ON are appended unchanged, so the shape must already hold them as
// finished SQL.
void QueryRenderer::renderShortClauses(QString &sql, SqlValues &values) const
{
    for (const QueryShape::Join &join : m_shape.joins) {
        sql += QChar(u' ') + join.type + QStringView(u" JOIN ") + join.table + QStringView(u" ON ") +
               join.first + QChar(u' ') + join.op + QChar(u' ') + join.second;
        values.append(join.values);
    }
    renderWhere(sql, values);
    if (!m_shape.groups.isEmpty()) {
        sql += QStringView(u" GROUP BY ");
        for (int i = 0; i < m_shape.groups.size(); ++i) {
            if (i)
                sql += QStringView(u", ");
            appendDotted(sql, m_shape.groups.at(i));
        }
    }
}

// Adds what only a row read needs: order and paging. Limit and offset are bound, so the SQL text
// stays the same from page to page and only the values change. appendSelectValues relies on this
// order: joins, conditions, limit, offset.
void QueryRenderer::renderFullClauses(QString &sql, SqlValues &values) const
{
    renderShortClauses(sql, values);
    if (!m_shape.orders.isEmpty()) {
        sql += QStringView(u" ORDER BY ");
        for (int i = 0; i < m_shape.orders.size(); ++i) {
            if (i)
                sql += QStringView(u", ");
            appendCompared(sql, m_shape.orders.at(i).first);
            sql += QChar(u' ') + m_shape.orders.at(i).second;
        }
    }
    if (m_shape.limit) {
        sql += QStringView(u" LIMIT ?");
        values.append(*m_shape.limit);
    }
    if (m_shape.offset) {
        sql += QStringView(u" OFFSET ?");
        values.append(*m_shape.offset);
    }
}

// Gives the values renderWhere would bind, in the same order, without building any text.
void QueryRenderer::appendConditionValues(SqlValues &values) const
{
    collectConditionValues(m_shape.wheres, values);
}

// Gives the values of get() without rendering its SQL, so the order here must match that
// statement: select list, joins, conditions, limit, offset. Grouping and ordering bind nothing. A
// change to the placeholders in get() or renderFullClauses must be repeated here, or values end up
// at the wrong placeholders.
void QueryRenderer::appendSelectValues(SqlValues &values) const
{
    // One allocation of the right size: growing from empty costs more than the values. A list
    // lent for the call usually has the room already.
    qsizetype bound = values.size() + m_shape.columnValues.size() + conditionValueBound(m_shape.wheres) +
                      (m_shape.limit ? 1 : 0) + (m_shape.offset ? 1 : 0);
    for (const QueryShape::Join &join : m_shape.joins)
        bound += join.values.size();
    // Values are added after whatever the list already holds, which is why its present size is
    // part of the bound.
    if (values.capacity() < bound)
        values.reserve(bound);
    if (!m_shape.columnValues.isEmpty())
        values.append(m_shape.columnValues);
    for (const QueryShape::Join &join : m_shape.joins)
        values.append(join.values);
    collectConditionValues(m_shape.wheres, values);
    if (m_shape.limit)
        values.append(*m_shape.limit);
    if (m_shape.offset)
        values.append(*m_shape.offset);
}

// --- statements --------------------------------------------------------------------------

SqlStatement QueryRenderer::get() const
{
    SqlStatement statement;
    statement.sql.reserve(96);
    statement.sql += QStringView(u"SELECT ");
    if (m_shape.columns.isEmpty())
        statement.sql += QLatin1Char('*');
    else
        appendJoined(statement.sql, m_shape.columns);
    // Placeholders in the select list come before those of joins and conditions, so their values
    // must be appended before renderFullClauses runs.
    statement.values.append(m_shape.columnValues);
    statement.sql += QStringView(u" FROM ") + m_shape.table;
    renderFullClauses(statement.sql, statement.values);
    return statement;
}

// Wrapping the query in EXISTS yields one row with 0 or 1 whether or not anything matches. Order,
// limit and offset are left out.
SqlStatement QueryRenderer::exists() const
{
    SqlStatement statement;
    statement.sql = QStringView(u"SELECT EXISTS (SELECT 1 FROM ") + m_shape.table;
    renderShortClauses(statement.sql, statement.values);
    statement.sql += QStringView(u") AS exists_value");
    return statement;
}

SqlStatement QueryRenderer::count() const
{
    SqlStatement statement;
    statement.sql = QStringView(u"SELECT COUNT(*) as count FROM ") + m_shape.table;
    renderShortClauses(statement.sql, statement.values);
    return statement;
}

// With GROUP BY, a plain COUNT(*) returns one row per group, holding that group's size. Five rows
// in two groups would give two counts; counting the rows of the grouped subquery gives 2, which is
// the number of rows a page read runs through.
SqlStatement QueryRenderer::total() const
{
    if (m_shape.groups.isEmpty())
        return count();
    SqlStatement statement;
    statement.sql = QStringView(u"SELECT COUNT(*) as count FROM (SELECT 1 FROM ") + m_shape.table;
    renderShortClauses(statement.sql, statement.values);
    // MySQL refuses a derived table without an alias, so the name is needed although nothing
    // refers to it.
    statement.sql += QStringView(u") AS grouped_rows");
    return statement;
}

// The column arrives as an argument and goes straight into the text, so it is checked here before
// anything is built.
SqlStatement QueryRenderer::max(const QString &column) const
{
    sqlnames::requireColumn(column);
    SqlStatement statement;
    statement.sql =
        QStringView(u"SELECT MAX(") + quoteDotted(column) + QStringView(u") as max FROM ") + m_shape.table;
    renderShortClauses(statement.sql, statement.values);
    return statement;
}

SqlStatement QueryRenderer::insert(const SqlRecord *records, qsizetype count) const
{
    checkRecords(records, count, "pulckInsert");
    const SqlRecord &firstRecord = records[0];
    SqlStatement statement;
    // A rough size: 16 characters per column for its quoted name, and 3 for each placeholder with
    // its separator. Three columns and two records reserve 64 + 3 * (16 + 6) = 130. A wrong guess
    // costs only a reallocation or some spare room.
    statement.sql.reserve(64 + firstRecord.size() * (16 + 3 * count));
    statement.sql += QStringView(u"INSERT INTO ") % m_shape.table % QStringView(u" (");
    for (int i = 0; i < firstRecord.size(); ++i) {
        sqlnames::requireIdentifier(firstRecord.at(i).first);
        if (i)
            statement.sql += QStringView(u", ");
        appendIdentifier(statement.sql, firstRecord.at(i).first);
    }
    statement.sql += QStringView(u") VALUES ");
    statement.values.reserve(count * firstRecord.size());
    for (qsizetype r = 0; r < count; ++r) {
        statement.sql += r ? QStringView(u", (") : QStringView(u"(");
        for (int i = 0; i < firstRecord.size(); ++i)
            statement.sql += i ? QStringView(u", ?") : QStringView(u"?");
        statement.sql += QChar(u')');
        for (const auto &field : records[r])
            statement.values.append(field.second);
    }
    return statement;
}

// SET values are appended before renderWhere adds its own, following the order of the text.
SqlStatement QueryRenderer::update(const SqlRecord &record) const
{
    checkRecords(&record, 1, "update");
    SqlStatement statement;
    statement.sql = QStringView(u"UPDATE ") + m_shape.table + QStringView(u" SET ");
    for (int i = 0; i < record.size(); ++i) {
        sqlnames::requireIdentifier(record.at(i).first);
        if (i)
            statement.sql += QStringView(u", ");
        appendIdentifier(statement.sql, record.at(i).first);
        statement.sql += QStringView(u" = ?");
        statement.values.append(record.at(i).second);
    }
    renderWhere(statement.sql, statement.values);
    return statement;
}

// Updates many rows with one statement, using a CASE over the key for each column. For records {id
// 1, name a} and {id 2, name b} it sets name = CASE WHEN id = ? THEN ? WHEN id = ? THEN ? END
// WHERE id IN (?, ?), and binds 1, a, 2, b, 1, 2.
SqlStatement QueryRenderer::pulckUpdate(const QList<SqlRecord> &records, const QString &key) const
{
    checkRecords(records.constData(), records.size(), "pulckUpdate");
    sqlnames::requireIdentifier(key);
    // Keys are gathered once, in record order, because each CASE and the final IN list bind them
    // again.
    QList<QVariant> keys;
    for (const SqlRecord &record : records) {
        QVariant keyValue;
        bool found = false;
        for (const auto &field : record) {
            if (field.first == key) {
                keyValue = field.second;
                found = true;
            }
        }
        if (!found)
            throw AppError(QStringLiteral("pulckUpdate: a record lacks the key column %1").arg(key),
                           QStringLiteral("RECORD_SHAPE"));
        keys.append(keyValue);
    }
    const QString quotedKey = quoteIdentifier(key);
    SqlStatement statement;
    statement.sql = QStringView(u"UPDATE ") + m_shape.table + QStringView(u" SET ");
    bool firstColumn = true;
    const SqlRecord &firstRecord = records.first();
    for (int c = 0; c < firstRecord.size(); ++c) {
        const QString &column = firstRecord.at(c).first;
        // The key only selects the row and is never assigned. Records holding nothing but the key
        // leave firstColumn true and are refused below, as SET would be empty.
        if (column == key)
            continue;
        sqlnames::requireIdentifier(column);
        if (!firstColumn)
            statement.sql += QStringView(u", ");
        firstColumn = false;
        statement.sql += quoteIdentifier(column) + QStringView(u" = CASE");
        for (int r = 0; r < records.size(); ++r) {
            statement.sql += QStringView(u" WHEN ") + quotedKey + QStringView(u" = ? THEN ?");
            statement.values.append(keys.at(r));
            // Reading by position c is valid only because checkRecords has made sure that all
            // records share the column order of the first.
            statement.values.append(records.at(r).at(c).second);
        }
        statement.sql += QStringView(u" END");
    }
    if (firstColumn)
        throw AppError(QStringLiteral("pulckUpdate: the records have no column to update"),
                       QStringLiteral("RECORD_SHAPE"));
    // The CASE has no ELSE and gives NULL for a key it doesn't list. This condition keeps other
    // rows out of the update, so their columns aren't overwritten with NULL.
    statement.sql += QStringView(u" WHERE ") + quotedKey + QStringView(u" IN (");
    for (int r = 0; r < keys.size(); ++r) {
        statement.sql += r ? QStringView(u", ?") : QStringView(u"?");
        statement.values.append(keys.at(r));
    }
    statement.sql += QChar(u')');
    return statement;
}

SqlStatement QueryRenderer::destroy() const
{
    SqlStatement statement;
    statement.sql = QStringView(u"DELETE FROM ") + m_shape.table;
    renderWhere(statement.sql, statement.values);
    return statement;
}

// Builds the tail that turns an insert into an upsert. It refers to the values of the row being
// inserted, through VALUES(column) in MySQL and excluded.column in SQLite, so it binds nothing and
// the insert's value list stays as it is.
QString QueryRenderer::upsertClause(const SqlRecord &record, const QStringList &conflictColumns) const
{
    QString clause;
    // MySQL's clause has no place to name conflict columns: a clash on any unique key triggers the
    // update. conflictColumns is therefore neither used nor checked in this branch.
    if (m_shape.dialect == SqlDialect::Mysql) {
        clause = QStringLiteral(" ON DUPLICATE KEY UPDATE ");
        for (int i = 0; i < record.size(); ++i) {
            const QString column = quoteIdentifier(record.at(i).first);
            if (i)
                clause += QStringView(u", ");
            clause += column + QStringView(u" = VALUES(") + column + QChar(u')');
        }
        return clause;
    }
    if (conflictColumns.isEmpty())
        throw AppError(QStringLiteral("upsert needs at least one conflict column"), QStringLiteral("RECORD_SHAPE"));
    clause = QStringLiteral(" ON CONFLICT(");
    for (int i = 0; i < conflictColumns.size(); ++i) {
        sqlnames::requireIdentifier(conflictColumns.at(i));
        if (i)
            clause += QStringView(u", ");
        clause += quoteIdentifier(conflictColumns.at(i));
    }
    clause += QStringView(u") DO UPDATE SET ");
    for (int i = 0; i < record.size(); ++i) {
        const QString column = quoteIdentifier(record.at(i).first);
        if (i)
            clause += QStringView(u", ");
        clause += column + QStringView(u" = excluded.") + column;
    }
    return clause;
}
