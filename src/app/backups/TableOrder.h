#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

// Tables in reference order: each table after every table it references. Rounds of tables
// whose parents are all placed, each round in name order; a cycle appends what is left in
// name order. Pairs are (child, parent); self-references and unknown tables add nothing.
namespace tableorder {

using Reference = QPair<QString, QString>;

QStringList orderTablesByReferences(const QStringList &tables, const QList<Reference> &references);

} // namespace tableorder
