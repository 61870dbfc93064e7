#include "host/sql/SqlRow.h"

#include <QJsonValue>

namespace {
// Below this width a scan beats hashing the column name on every read.
constexpr int kScanLimit = 16;
} // namespace

SqlRowShape::SqlRowShape(QStringList columnNames) : names(std::move(columnNames))
{
    if (names.size() <= kScanLimit)
        return;
    indexOf.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        indexOf.insert(names.at(i), i); // a repeated name keeps its last column, as a record would
}

int SqlRowShape::find(QStringView column) const
{
    if (names.size() > kScanLimit)
        return indexOf.value(column.toString(), -1);
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        if (names.at(i) == column)
            return int(i);
    }
    return -1;
}

QVariant SqlRow::value(const QString &column) const
{
    if (!m_shape)
        return {};
    const int index = m_shape->find(column);
    return index < 0 ? QVariant() : m_values.at(index);
}

qint64 SqlRow::toInt(const QString &column, qint64 fallback) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return fallback;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toDouble(&ok);
    return ok ? qint64(d) : fallback;
}

double SqlRow::toDouble(const QString &column, double fallback) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return fallback;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : fallback;
}

QString SqlRow::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

QVariantMap SqlRow::toMap() const
{
    QVariantMap map;
    if (!m_shape)
        return map;
    for (int i = 0; i < m_values.size(); ++i)
        map.insert(m_shape->names.at(i), m_values.at(i));
    return map;
}

QJsonObject SqlRow::toJson() const
{
    QJsonObject object;
    if (!m_shape)
        return object;
    for (int i = 0; i < m_values.size(); ++i)
        object.insert(m_shape->names.at(i), QJsonValue::fromVariant(m_values.at(i)));
    return object;
}
