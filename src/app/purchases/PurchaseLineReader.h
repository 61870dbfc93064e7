#pragma once

#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

// The lines of a purchase or of a purchase return with their product's names and codes, the
// tax rate and the unit's names (the name stored on the line first, then the unit's).
class PurchaseLineReader
{
public:
    // `table` is "purchase_items" or "purchase_return_items"; `documentColumn` names the
    // document the lines belong to.
    static SqlRows lines(const QString &table, const QString &documentColumn, const QVariant &documentId);
};
