/*
 * Turns each table into one SHA-1 over its rows, so a test can hold a snapshot taken before an
 * action against one taken after it and learn which tables changed, without keeping the data
 * itself.
 */
#include "support/TableChecksums.h"

#include "app/data/QueryBuilder.h"
#include "app/data/SchemaReader.h"

#include <QCryptographicHash>

#include <algorithm>

TableChecksums TableChecksums::take()
{
    TableChecksums sums;
    for (const QString &table : SchemaReader::shared().tables()) {
        QStringList rows;
        for (const SqlRow &row : QueryBuilder::table(table).get()) {
            QStringList cells;
            for (int i = 0; i < row.size(); ++i) {
                const QVariant value = row.value(i);
                // The type's id keeps NULL apart from "" and 1 apart from "1".
                cells.append(value.isNull() ? QStringLiteral("\\N")
                                            : QString::number(value.typeId()) + QLatin1Char(':') + value.toString());
            }
            rows.append(cells.join(QLatin1Char('\x1f')));
        }
        // The query sets no order, so sorting keeps the hash the same when only the order of the
        // rows differs; duplicate rows still count.
        std::sort(rows.begin(), rows.end());
        sums.m_tables.insert(table, QCryptographicHash::hash(rows.join(QLatin1Char('\x1e')).toUtf8(), QCryptographicHash::Sha1));
    }
    return sums;
}

QStringList TableChecksums::changedSince(const TableChecksums &earlier) const
{
    QStringList changed;
    // A table missing from `earlier` yields an empty hash there, which differs from a real one and
    // is reported; the second loop adds the dropped tables.
    for (auto it = m_tables.cbegin(); it != m_tables.cend(); ++it)
        if (earlier.m_tables.value(it.key()) != it.value())
            changed.append(it.key());
    for (auto it = earlier.m_tables.cbegin(); it != earlier.m_tables.cend(); ++it)
        if (!m_tables.contains(it.key()))
            changed.append(it.key());
    std::sort(changed.begin(), changed.end());
    return changed;
}
