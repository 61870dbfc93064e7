#pragma once

#include "app/backups/JsonScalar.h"
#include "app/data/DbDriver.h"

#include <QString>

// One column of the current schema as a restore checks the values written into it: the kind
// its declared type gives and whether it takes NULL.
struct SchemaColumn
{
    // Any: no declared type. Date: a date-time column, whose values are texts (numbers pass as
    // the engine would store them).
    enum class Kind { Any, Integer, Real, Text, Date, Blob };

    QString name;
    Kind kind = Kind::Any;
    bool notNull = false;

    // SQLite's affinity rules on the declared type (date-time names before the numeric rest);
    // the server's DATA_TYPE by name.
    static Kind kindOf(SqlDialect dialect, const QString &declaredType);

    // What the backups of either engine hold for such a column: integers (a real without a
    // fraction too) in integer columns, any number in real columns, text in text columns,
    // byte lists only in blob columns or columns without a type; NULL unless NOT NULL.
    bool accepts(const JsonScalar &value) const;
};
