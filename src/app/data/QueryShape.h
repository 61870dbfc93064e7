#pragma once

#include "app/data/DbDriver.h"
#include "host/sql/SqlRow.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

#include <memory>
#include <optional>

// What a query is made of, as the builder collected it: the renderer turns it into SQL text
// and the rendered-text cache compares it with the shapes it kept. Names are checked before
// they get here.
struct QueryShape
{
    struct Condition;
    // Most queries have one or two conditions: they live inside the builder, not on the heap.
    using Conditions = QVarLengthArray<Condition, 2>;

    struct Condition
    {
        QString type;
        QString column;
        QString op;
        QVariant value;
        QVariantList list;                  // operator IN
        std::shared_ptr<Conditions> nested; // a group
        bool escaped = false;               // a like() text: its wildcards are escaped
        // Fixed when the condition is made, so that rendering and comparing shapes ask neither
        // the value's meta type nor the operator's text again.
        bool nullValue = true; // binds nothing: IS NULL / IS NOT NULL
        bool listValue = false; // IN / NOT IN: binds the list
    };
    struct Join
    {
        QString type, table, first, op, second;
        SqlValues values; // a derived table's bound values, in text order
    };

    QString table;
    QStringList columns; // the select list; none selects "*"
    SqlValues columnValues; // values of the raw select expressions, in text order
    Conditions wheres;
    QList<Join> joins;
    QList<QPair<QString, QString>> orders;
    QStringList codePointColumns; // compared and ordered code point by code point
    QStringList unindexedColumns; // compared under a unary plus, which no index serves
    QStringList groups;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    SqlDialect dialect = SqlDialect::Sqlite;
};
