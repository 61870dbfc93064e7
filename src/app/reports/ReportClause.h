#pragma once

#include <QString>
#include <QVariantList>

// A piece of a statement and the values bound to its placeholders, in order.
struct ReportClause
{
    QString sql;
    QVariantList values;

    ReportClause &operator+=(const ReportClause &other)
    {
        sql += other.sql;
        values += other.values;
        return *this;
    }
};
