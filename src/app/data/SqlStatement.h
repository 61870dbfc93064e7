#pragma once

#include "host/sql/SqlRow.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// A record to write: column names with their values, in the order they are rendered.
using SqlRecord = QList<QPair<QString, QVariant>>;

// A rendered statement: SQL text with "?" placeholders and the values bound to them.
struct SqlStatement
{
    QString sql;
    SqlValues values;
};
