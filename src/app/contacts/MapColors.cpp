/*
 * Picks marker colours from one fixed palette, by list position or by hashing a key, and derives
 * badge letters; reordering the palette changes the colours of existing markers.
 */
#include "app/contacts/MapColors.h"

#include <cmath>

const QStringList &MapColors::palette()
{
    static const QStringList colours{QStringLiteral("#dc2626"), QStringLiteral("#2563eb"), QStringLiteral("#16a34a"),
                                     QStringLiteral("#ea580c"), QStringLiteral("#9333ea"), QStringLiteral("#0891b2"),
                                     QStringLiteral("#db2777"), QStringLiteral("#854d0e")};
    return colours;
}

QString MapColors::byPosition(const QVariant &position)
{
    bool ok = false;
    const double value = position.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return palette().first();
    // Fractions are dropped before wrapping: 9.7 becomes 9, and 9 modulo 8 gives the second
    // colour.
    return palette().at(qint64(std::floor(value)) % palette().size());
}

QString MapColors::colorForKey(const QString &key)
{
    quint32 hash = 2166136261u;
    // The unsigned product wraps at 32 bits, which the hash relies on.
    for (const QChar unit : key) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return palette().at(int(hash % quint32(palette().size())));
}

QHash<QString, QString> MapColors::colorMap(const QStringList &items)
{
    QHash<QString, QString> map;
    // A repeated item keeps the colour of its last position, as insert replaces the earlier entry.
    for (int i = 0; i < items.size(); ++i)
        map.insert(items.at(i), byPosition(i));
    return map;
}

QString MapColors::initialLetter(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}
