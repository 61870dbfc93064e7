#pragma once

#include "host/sql/SqlRow.h"

#include <QColor>
#include <QString>

// The shown texts of a ledger row, shared by the page, its details and the entry form.
class StockMovementTexts
{
public:
    // "Stock In" / "Stock Out", translated.
    static QString typeLabel(const QString &type);
    // "+ 5 kg" / "- 2.5 pcs": the sign, the quantity and the unit's short name, else its name.
    static QString quantityLabel(const SqlRow &row);
    // The reason in title case, translated, or "-".
    static QString reasonLabel(const SqlRow &row);
    // The document that wrote the row with its reference ("Sale INV-00012"), or empty.
    static QString documentLabel(const SqlRow &row);
    // What a user is asked before changing or deleting a row that a document wrote.
    static QString documentWarning(const SqlRow &row, bool deleting);
    static QColor toneOf(const QString &type);
};
