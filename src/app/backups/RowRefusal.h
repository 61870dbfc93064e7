#pragma once

#include "app/backups/SchemaColumn.h"

#include <QList>
#include <QString>

class SqlError;

// The database refused one row of a restored table: said in the user's words, naming the
// table, the row and, where the engine's text names one of the table's columns, the column.
class RowRefusal
{
public:
    [[noreturn]] static void raise(const QString &table, const QList<SchemaColumn> &columns, const SqlError &error,
                                   const QString &row);

private:
    static bool isCheckRefusal(const SqlError &error);
    // The column a CHECK refusal names; empty when it names none of the table's.
    static QString checkedColumn(const QList<SchemaColumn> &columns, const SqlError &error);
};
