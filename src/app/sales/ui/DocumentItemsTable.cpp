/*
 * Shows a document's lines as a read-only table of five columns, filled once in the constructor
 * from the item maps. Money cells share one formatter that uses the caller's digits, and
 * quantityText() works from the map alone, so it needs no table. An empty list still gets one row,
 * which carries the message across the full width.
 */
#include "app/sales/ui/DocumentItemsTable.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"

#include <QHeaderView>

#include <algorithm>

namespace {

// Enabled as the only flag keeps the text from being greyed while ruling out selection and
// editing.
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

QString DocumentItemsTable::quantityText(const QVariantMap &item)
{
    // Rounding to four places first drops float noise: 0.30000000000000004 prints as 0.3.
    QString text = num::shortest(num::roundHalfUp(num::fromValue(item.value(QStringLiteral("quantity"))), 4));
    QString unit = item.value(QStringLiteral("unit_short_name")).toString();
    if (unit.isEmpty())
        unit = item.value(QStringLiteral("unit_name")).toString();
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    // A missing factor counts as 1, and a factor of 1 or less adds nothing to the text.
    const double factor = num::fromValue(item.value(QStringLiteral("unit_factor")), 1);
    if (factor > 1)
        text += QStringLiteral(" (×") + num::shortest(factor) + QLatin1Char(')');
    return text;
}

DocumentItemsTable::DocumentItemsTable(const QList<QVariantMap> &items, int digits, bool offerNames, QWidget *parent)
    : QTableWidget(int(items.isEmpty() ? 1 : items.size()), 5, parent)
{
    setObjectName(QStringLiteral("documentItems"));
    setHorizontalHeaderLabels({t("Product"), t("Quantity"), t("Unit Price"), t("Discount"), t("Line Total")});
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would set this column back to ResizeToContents.
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    const auto money = [digits](const QVariantMap &row, const char *column) {
        return formatMoney(row.value(QLatin1String(column)), digits, QString());
    };
    if (items.isEmpty()) {
        setItem(0, 0, cell(t("No items")));
        setSpan(0, 0, 1, 5);
    }
    for (int row = 0; row < items.size(); ++row) {
        const QVariantMap &item = items[row];
        QString name = item.value(QStringLiteral("product_name")).toString();
        if (const QString offer = item.value(QStringLiteral("offer_name")).toString(); offerNames && !offer.isEmpty())
            name += QStringLiteral(" - ") + offer;
        setItem(row, 0, cell(name));
        setItem(row, 1, cell(quantityText(item)));
        setItem(row, 2, cell(money(item, "unit_price")));
        setItem(row, 3, cell(money(item, "discount")));
        setItem(row, 4, cell(money(item, "line_total")));
    }
    resizeRowsToContents();
    // Needs the row heights settled just above. A header of 30 and ten rows of 30 give 334, so the
    // minimum stops at 320 and the table can scroll.
    int height = horizontalHeader()->height() + 4;
    for (int row = 0; row < rowCount(); ++row)
        height += rowHeight(row);
    setMinimumHeight(std::min(height, 320));
    setMinimumWidth(560);
}
