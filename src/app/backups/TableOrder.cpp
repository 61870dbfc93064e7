/*
 * Sorts tables so that parents come before their children, by repeatedly taking out those whose
 * parents have all been placed.
 */
#include "app/backups/TableOrder.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace tableorder {

QStringList orderTablesByReferences(const QStringList &tables, const QList<Reference> &references)
{
    const QSet<QString> known(tables.cbegin(), tables.cend());
    QHash<QString, QSet<QString>> parents;
    for (const Reference &reference : references)
        if (reference.first != reference.second && known.contains(reference.first) && known.contains(reference.second))
            parents[reference.first].insert(reference.second);

    // Built from the set, so a table listed twice comes out once; the set's order is arbitrary,
    // which is why each round is sorted.
    QStringList remaining(known.cbegin(), known.cend());
    QSet<QString> placed;
    QStringList order;
    while (!remaining.isEmpty()) {
        QStringList round;
        for (const QString &table : std::as_const(remaining)) {
            const QSet<QString> &needs = parents[table];
            // Tables join placed after the round, so with c referencing b and b referencing a,
            // three rounds give a, b, c.
            if (std::all_of(needs.cbegin(), needs.cend(), [&](const QString &p) { return placed.contains(p); }))
                round.append(table);
        }
        if (round.isEmpty()) {
            std::sort(remaining.begin(), remaining.end());
            order += remaining;
            break;
        }
        std::sort(round.begin(), round.end());
        for (const QString &table : std::as_const(round)) {
            placed.insert(table);
            remaining.removeOne(table);
        }
        order += round;
    }
    return order;
}

} // namespace tableorder
