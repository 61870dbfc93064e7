#include "host/sql/SqlRow.h"

#include <QJsonValue>

SqlRowShape::SqlRowShape(QStringList columnNames) : names(std::move(columnNames))
{
    indexOf.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        indexOf.insert(names.at(i), i); // a repeated name keeps its last column, as a record would
}

QVariant SqlRow::value(const QString &column) const
{
    if (!m_shape)
        return {};
    const auto it = m_shape->indexOf.constFind(column);
    return it == m_shape->indexOf.constEnd() ? QVariant() : m_values.at(*it);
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
