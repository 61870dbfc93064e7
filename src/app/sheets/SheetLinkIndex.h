#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

// The rows of one link table (categories, units, tax rates, brands, warranties) by
// normalised name, and tax rates also by rate, read once per import. Rows created for the
// sheet are added, so later rows reuse them.
class SheetLinkIndex
{
public:
    explicit SheetLinkIndex(const QString &table);

    const QString &table() const { return m_table; }
    std::optional<qint64> byName(const QString &name) const;
    std::optional<qint64> byRate(double rate) const;
    // Inserts {name, is_active 1, stamps} (tax rates also their rate) and indexes it.
    qint64 create(const QString &name, double rate = 0);

private:
    QString m_table;
    bool m_hasRate = false;
    QHash<QString, qint64> m_byName;
    QHash<double, qint64> m_byRate;
};
