/*
 * Builds a finished widget from item rows: each row becomes a list of cell texts in the order of
 * the headers, and the table is then sized from its filled cells. The date columns join headers
 * and cells under the same flag, which keeps the two lists aligned. Nothing is kept between calls,
 * so changed rows need a new widget.
 */
#include "app/purchases/ui/PurchaseItemsTable.h"

#include "app/i18n/Translator.h"
#include "app/printing/PrintFormat.h"
#include "app/rules/Formatting.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>

QString PurchaseItemsTable::quantityText(const SqlRow &item)
{
    QString text = formatQuantity(item.value("quantity"));
    // The full name stands in for an empty short name; with both empty the quantity is shown
    // alone.
    const QString unit = item.text("unit_short_name").isEmpty() ? item.text("unit_name") : item.text("unit_short_name");
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    // A null factor counts as 1, and a factor of 1 or less adds no suffix.
    const double factor = item.isNull("unit_factor") ? 1.0 : item.toDouble("unit_factor");
    if (factor > 1)
        text += QStringLiteral(" × (%1)").arg(printfmt::formatQuantity(factor));
    return text;
}

QWidget *PurchaseItemsTable::build(const SqlRows &items, bool withDates, QWidget *parent)
{
    // The result is a label here and a table otherwise, so callers can rely on no more than a
    // QWidget.
    if (items.isEmpty())
        return new QLabel(t("No items"), parent);
    QStringList headers{t("Product"), t("Quantity"), t("Unit Cost"), t("Discount")};
    if (withDates)
        headers << t("Packing Date") << t("Expiry Date");
    headers << t("Line Total");
    auto *table = new QTableWidget(int(items.size()), int(headers.size()), parent);
    table->setObjectName(QStringLiteral("purchaseItemsTable"));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int row = 0; row < items.size(); ++row) {
        const SqlRow &item = items.at(row);
        QStringList cells{item.text("product_name"), quantityText(item), formatMoney(item.value("unit_cost")),
                          formatMoney(item.value("discount"))};
        if (withDates)
            cells << formatDate(item.value("packing_date")).value_or(QStringLiteral("—"))
                  << formatDate(item.value("expiry_date")).value_or(QStringLiteral("—"));
        cells << formatMoney(item.value("line_total"));
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    // Every column at its content's width (the product's name takes what is left), and
    // every line in view up to ten; more scroll inside the table.
    table->ensurePolished(); // measured in the sheet's font, not the default one
    // The widths are summed before the first column is set to stretch, because a stretched column
    // follows the table's width and no longer its content's.
    table->resizeColumnsToContents();
    int width = 2 * table->frameWidth();
    for (int column = 0; column < table->columnCount(); ++column)
        width += table->columnWidth(column);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->setMinimumWidth(std::max(520, width));
    // Set before the loop below reads the row heights.
    table->verticalHeader()->setDefaultSectionSize(38);
    int height = 2 * table->frameWidth() + table->horizontalHeader()->sizeHint().height();
    for (int row = 0; row < std::min(10, table->rowCount()); ++row)
        height += table->rowHeight(row);
    // Equal minimum and maximum pin the height: 3 rows add 114 to the header and frame, and 40
    // rows add the 380 of ten.
    table->setMinimumHeight(height);
    table->setMaximumHeight(height);
    return table;
}
