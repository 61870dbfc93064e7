#pragma once

#include "app/backups/SchemaCatalog.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "support/TestDataDir.h"

#include <QRegularExpression>
#include <QStringList>

// A migrated database in a temporary folder, with helpers to fill every table and to dump
// every value with its SQLite type for exact comparisons.
namespace backupfixture {

inline QList<QStringList> texts(const QString &sql)
{
    QList<QStringList> rows;
    for (const SqlRow &row : QueryBuilder::open()->select(sql)) {
        QStringList cells;
        for (int i = 0; i < row.size(); ++i)
            cells.append(row.value(i).toString());
        rows.append(cells);
    }
    return rows;
}

inline SchemaCatalog catalog() { return SchemaCatalog(SchemaReader::shared()); }

// Every row of every table as "typeof:quote" texts, table by table, in rowid order.
inline QStringList dump()
{
    QStringList lines;
    const SchemaCatalog schema = catalog();
    for (const QString &table : schema.tables()) {
        QStringList cells;
        for (const QString &column : schema.columns(table))
            cells.append(QStringLiteral("typeof(%1)||':'||quote(%1)").arg(SchemaCatalog::quoted(column)));
        for (const QStringList &row : texts(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(cells.join(','), SchemaCatalog::quoted(table))))
            lines.append(table + ": " + row.join(" | "));
    }
    return lines;
}

// Rows with ids `firstId`.. in every table, parents first: references point at the parent's
// `firstId` row; CHECK lists take their first value; reals are whole numbers (1.0 must stay a
// real) and every other nullable column is NULL in the second row.
inline int fillEveryTable(int rowsPerTable = 2, qint64 firstId = 9001)
{
    const SchemaCatalog schema = catalog();
    auto db = QueryBuilder::open();
    int filled = 0;
    for (const QString &table : schema.referenceOrder()) {
        const QString create = texts(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table)).value(0).value(0);
        QHash<QString, QString> checks;
        static const QRegularExpression inList(QStringLiteral("(\\w+)\\s+IN\\s*\\(\\s*'([^']*)'"));
        for (auto it = inList.globalMatch(create); it.hasNext();) {
            const auto m = it.next();
            checks.insert(m.captured(1), m.captured(2));
        }
        QHash<QString, QString> parents;
        for (const SqlRow &fk : db->select(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(SchemaCatalog::quoted(table))))
            parents.insert(fk.text("from"), fk.text("table"));
        const SqlRows columns = db->select(QStringLiteral("PRAGMA table_info(%1)").arg(SchemaCatalog::quoted(table)));
        for (int r = 0; r < rowsPerTable; ++r) {
            const qint64 id = firstId + r;
            QStringList names;
            SqlValues values;
            for (const SqlRow &column : columns) {
                const QString name = column.text("name");
                const QString type = column.text("type").toUpper();
                const bool nullable = column.toInt("notnull") == 0;
                QVariant value;
                if (name == QLatin1String("id"))
                    value = id;
                else if (parents.contains(name))
                    value = parents.value(name) == table ? QVariant() : QVariant(firstId + r);
                else if (checks.contains(name))
                    value = checks.value(name);
                else if (r == 1 && nullable && column.value("dflt_value").isNull())
                    value = QVariant();
                else if (type.contains("INT") || type.contains("BOOL"))
                    value = qint64(r);
                else if (type.contains("REAL") || type.contains("NUM") || type.contains("DEC") || type.contains("DOUBLE"))
                    value = 2.0 + r * 0.25;
                else
                    value = QStringLiteral("%1-%2-%3 «نص»").arg(table, name).arg(id);
                names.append(SchemaCatalog::quoted(name));
                values.append(value);
            }
            db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(SchemaCatalog::quoted(table), names.join(','), QStringList(names.size(), "?").join(',')),
                        values);
        }
        ++filled;
    }
    return filled;
}

} // namespace backupfixture
