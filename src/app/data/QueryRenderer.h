#pragma once

#include "app/data/QueryShape.h"
#include "app/data/SqlStatement.h"

// Turns a query's shape into SQL text for its dialect, with the values in placeholder order.
// Records' column names are checked here, as they reach the text only now.
class QueryRenderer
{
public:
    explicit QueryRenderer(const QueryShape &shape) : m_shape(shape) {}

    SqlStatement get() const;
    SqlStatement exists() const;
    SqlStatement count() const;
    SqlStatement total() const;
    SqlStatement max(const QString &column) const;
    SqlStatement insert(const SqlRecord *records, qsizetype count) const;
    SqlStatement update(const SqlRecord &record) const;
    SqlStatement pulckUpdate(const QList<SqlRecord> &records, const QString &key) const;
    SqlStatement destroy() const;
    QString upsertClause(const SqlRecord &record, const QStringList &conflictColumns) const;

    // The values a select text binds, in order: conditions, then limit and offset.
    void appendSelectValues(SqlValues &values) const;
    // The values of the conditions alone (what follows the SET values of an update).
    void appendConditionValues(SqlValues &values) const;

    QString quoteIdentifier(const QString &name) const;
    QString quoteDotted(const QString &name) const;

    // Every record has the same columns in the same order, and there is at least one.
    static void checkRecords(const SqlRecord *records, qsizetype count, const char *operation);

private:
    QChar quoteChar() const;
    void appendIdentifier(QString &sql, QStringView name) const;
    void appendDotted(QString &sql, QStringView name) const;
    // A condition's or order's column, with its collation when the builder compares it by
    // code point.
    void appendCompared(QString &sql, const QString &column) const;
    void renderConditions(const QueryShape::Conditions &conditions, QString &sql, SqlValues &values) const;
    void renderShortClauses(QString &sql, SqlValues &values) const;
    void renderFullClauses(QString &sql, SqlValues &values) const;
    void renderWhere(QString &sql, SqlValues &values) const;

    const QueryShape &m_shape;
};
