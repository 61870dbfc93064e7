#pragma once

#include "app/backups/SchemaCatalog.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "support/PeakMemory.h"
#include "support/TestDataDir.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

// A migrated database in a temporary folder, with helpers to fill every table and to dump
// every value with its SQLite type for exact comparisons.
namespace backupfixture {

// `db` names a SQLite connection of its own; none is the application's shared one.
inline QList<QStringList> texts(const QString &sql, QueuedConnection *db = nullptr)
{
    QList<QStringList> rows;
    const auto shared = db ? nullptr : QueryBuilder::open();
    for (const SqlRow &row : (db ? *db : *shared).select(sql)) {
        QStringList cells;
        for (int i = 0; i < row.size(); ++i)
            cells.append(row.value(i).toString());
        rows.append(cells);
    }
    return rows;
}

inline SchemaCatalog catalog(QueuedConnection *db = nullptr)
{
    return db ? SchemaCatalog::of(*db, SqlDialect::Sqlite) : SchemaCatalog(SchemaReader::shared());
}

// Every row of every table as "typeof:quote" texts, table by table, in rowid order.
inline QStringList dump(QueuedConnection *db = nullptr)
{
    QStringList lines;
    const SchemaCatalog schema = catalog(db);
    for (const QString &table : schema.tables()) {
        QStringList cells;
        for (const QString &column : schema.columns(table))
            cells.append(QStringLiteral("typeof(%1)||':'||quote(%1)").arg(SchemaCatalog::quoted(column, SqlDialect::Sqlite)));
        for (const QStringList &row : texts(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(cells.join(','), SchemaCatalog::quoted(table, SqlDialect::Sqlite)), db))
            lines.append(table + ": " + row.join(" | "));
    }
    return lines;
}

// Each table's checksum over its dump: what must stay unchanged when a restore is refused.
inline QMap<QString, QByteArray> checksums()
{
    QMap<QString, QByteArray> sums;
    for (const QString &table : catalog().tables())
        sums.insert(table, QByteArray());
    for (const QString &line : dump()) {
        QByteArray &sum = sums[line.section(':', 0, 0)];
        sum = QCryptographicHash::hash(sum + line.toUtf8(), QCryptographicHash::Sha1);
    }
    return sums;
}

// The process's peak resident memory in MiB since the last resetPeakMemory() (Linux).
inline void resetPeakMemory()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
inline double peakMemoryMiB()
{
    return PeakMemory::mibExact();
}

// Rows with ids `firstId`.. in every table, parents first: references point at the parent's
// `firstId` row; CHECK lists take their first value; reals are whole numbers (1.0 must stay a
// real) and every other nullable column is NULL in the second row.
inline int fillEveryTable(int rowsPerTable = 2, qint64 firstId = 9001, QueuedConnection *on = nullptr)
{
    const SchemaCatalog schema = catalog(on);
    const auto shared = on ? nullptr : QueryBuilder::open();
    QueuedConnection *db = on ? on : shared.get();
    int filled = 0;
    for (const QString &table : schema.referenceOrder()) {
        const QString create = texts(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table), on).value(0).value(0);
        QHash<QString, QString> checks;
        static const QRegularExpression inList(QStringLiteral("(\\w+)\\s+IN\\s*\\(\\s*'([^']*)'"));
        for (auto it = inList.globalMatch(create); it.hasNext();) {
            const auto m = it.next();
            checks.insert(m.captured(1), m.captured(2));
        }
        QHash<QString, QString> parents;
        for (const SqlRow &fk : db->select(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(SchemaCatalog::quoted(table, SqlDialect::Sqlite))))
            parents.insert(fk.text("from"), fk.text("table"));
        const SqlRows columns = db->select(QStringLiteral("PRAGMA table_info(%1)").arg(SchemaCatalog::quoted(table, SqlDialect::Sqlite)));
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
                else if (name == QLatin1String("uuid"))
                    value = QStringLiteral("00000000-0000-4000-8000-%1").arg(id, 12, 10, QChar('0'));
                else if (parents.contains(name))
                    value = parents.value(name) == table ? QVariant() : QVariant(firstId + r);
                else if (checks.contains(name))
                    value = checks.value(name);
                else if (r == 1 && nullable && column.value("dflt_value").isNull())
                    value = QVariant();
                else if (type.contains("DATE"))
                    value = type.contains("TIME") ? QStringLiteral("2025-03-14 09:30:%1").arg(r, 2, 10, QChar('0')) : QStringLiteral("2025-03-14");
                else if (type.contains("INT") || type.contains("BOOL"))
                    value = qint64(r);
                else if (type.contains("REAL") || type.contains("NUM") || type.contains("DEC") || type.contains("DOUBLE"))
                    value = 2.0 + r * 0.25;
                else
                    // short enough for the server's narrowest text column
                    value = QStringLiteral("%1-%2 «نص»").arg(id).arg(names.size());
                names.append(SchemaCatalog::quoted(name, SqlDialect::Sqlite));
                values.append(value);
            }
            db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(SchemaCatalog::quoted(table, SqlDialect::Sqlite), names.join(','), QStringList(names.size(), "?").join(',')),
                        values);
        }
        ++filled;
    }
    return filled;
}

} // namespace backupfixture
