#pragma once

#include "host/sql/SqlRow.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <span>

// A record to write: column names with their values, in the order they are rendered.
using SqlRecord = QList<QPair<QString, QVariant>>;

// The fields of a record where they lie: a SqlRecord's, or those of a braced list written in
// place ({{"name", value}, ...}), which then needs no list of its own.
using SqlFields = std::span<const std::pair<QString, QVariant>>;
inline SqlFields fieldsOf(const SqlRecord &record)
{
    return {record.constData(), std::size_t(record.size())};
}

// A rendered statement: SQL text with "?" placeholders and the values bound to them.
struct SqlStatement
{
    QString sql;
    SqlValues values;
};
