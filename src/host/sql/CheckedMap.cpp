#include "host/sql/CheckedMap.h"

CheckedMap CheckedMap::fromRow(const SqlRow &row)
{
    const QString statement = row.statement();
    return CheckedMap(row.toMap(), statement.isEmpty() ? QStringLiteral("a row built in code") : statement);
}

QVariant CheckedMap::value(const QString &key) const
{
    const auto found = m_values.constFind(key);
    if (found != m_values.cend())
        return found.value();
    if (SqlRow::checkedReads()) {
        const SqlRowShape shape(m_values.keys(), m_origin.isEmpty() ? QStringLiteral("a map built in code") : m_origin);
        SqlRow::reportMiss(key, &shape);
    }
    return QVariant();
}
