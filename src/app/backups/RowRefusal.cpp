#include "app/backups/RowRefusal.h"

#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"
#include "host/sql/SqlError.h"

#include <QRegularExpression>

#include <sqlite3.h>

void RowRefusal::raise(const QString &table, const QList<SchemaColumn> &columns, const SqlError &error, const QString &row)
{
    // A CHECK list refused a value: said whole in the user's words, naming the column
    // when the engine's text does.
    if (isCheckRefusal(error)) {
        const QString column = checkedColumn(columns, error);
        if (!column.isEmpty())
            throw errorWithValues(
                tr_key("The backup cannot be restored: column \"{column}\" of row {row} in table \"{table}\" "
                       "holds a value this database does not allow there"),
                {{QStringLiteral("column"), column}, {QStringLiteral("row"), row}, {QStringLiteral("table"), table}},
                QStringLiteral("BACKUP_ROW_REFUSED"));
        throw errorWithValues(
            tr_key("The backup cannot be restored: row {row} of table \"{table}\" holds a value this database "
                   "does not allow"),
            {{QStringLiteral("row"), row}, {QStringLiteral("table"), table}}, QStringLiteral("BACKUP_ROW_REFUSED"));
    }
    // Another constraint of the schema (a unique key) refused the row.
    throw errorWithValues(tr_key("The backup cannot be restored: row {row} of table \"{table}\" was refused by "
                                 "the database: {reason}"),
                          {{QStringLiteral("row"), row},
                           {QStringLiteral("table"), table},
                           {QStringLiteral("reason"), FailureText::asValue(error)}},
                          QStringLiteral("BACKUP_ROW_REFUSED"));
}

bool RowRefusal::isCheckRefusal(const SqlError &error)
{
    // SQLite's SQLITE_CONSTRAINT_CHECK; the server's ER_CONSTRAINT_FAILED.
    return error.code() == SQLITE_CONSTRAINT_CHECK || error.serverCode() == 4025;
}

// SQLite gives the expression ("CHECK constraint failed: product_type IN (...)"), the server
// the constraint, named after its column ("CONSTRAINT `product_type` failed for ...").
QString RowRefusal::checkedColumn(const QList<SchemaColumn> &columns, const SqlError &error)
{
    static const QRegularExpression sqlite(QStringLiteral("CHECK constraint failed: *\\(* *[\"`]?([A-Za-z_][A-Za-z0-9_]*)"));
    static const QRegularExpression server(QStringLiteral("CONSTRAINT `(?:[^`]*\\.)?([A-Za-z_][A-Za-z0-9_]*)`"));
    for (const QRegularExpression *pattern : {&sqlite, &server}) {
        const QRegularExpressionMatch match = pattern->match(error.message());
        if (!match.hasMatch())
            continue;
        for (const SchemaColumn &column : columns)
            if (column.name.compare(match.captured(1), Qt::CaseInsensitive) == 0)
                return column.name;
    }
    return {};
}
