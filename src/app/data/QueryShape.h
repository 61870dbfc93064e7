#pragma once

#include "app/data/DbDriver.h"
#include "host/sql/SqlRow.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// What a query is made of, as the builder collected it: the renderer turns it into SQL text
// and the rendered-text cache compares it with the shapes it kept. Names are checked before
// they get here.
struct QueryShape
{
    struct Condition
    {
        QString type;
        QString column;
        QString op;
        QVariant value;
        QVariantList list;                        // operator IN
        std::shared_ptr<QList<Condition>> nested; // a group
        bool escaped = false;                     // a like() text: its wildcards are escaped
    };
    struct Join
    {
        QString type, table, first, op, second;
        SqlValues values; // a derived table's bound values, in text order
    };

    QString table;
    QStringList columns;
    SqlValues columnValues; // values of the raw select expressions, in text order
    QList<Condition> wheres;
    QList<Join> joins;
    QList<QPair<QString, QString>> orders;
    QStringList groups;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    SqlDialect dialect = SqlDialect::Sqlite;
};
