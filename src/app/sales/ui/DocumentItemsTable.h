#pragma once

#include <QList>
#include <QVariantMap>

#include <QTableWidget>

// The lines of a sale or a return in its details: "Product", "Quantity" (with the unit and
// its factor), "Unit Price", "Discount", "Line Total"; "No items" when there are none.
class DocumentItemsTable : public QTableWidget
{
    Q_OBJECT

public:
    // `offerNames`: the line's offer follows the product name (" - " and the offer's name).
    DocumentItemsTable(const QList<QVariantMap> &items, int digits, bool offerNames = false, QWidget *parent = nullptr);

    // "2 Box (×6)"; the unit is left out when the line names none.
    static QString quantityText(const QVariantMap &item);
};
