/*
 * Builds a read-only view of one product from the row it is given, adding label and value pairs in
 * display order. The constructor does the whole job: it queries combo components, branches,
 * variants or pack units as the kind and settings call for, and nothing is refreshed afterwards.
 * Settings decide which optional rows and table columns exist. At most one table follows the
 * fields, chosen by product kind, and a plain product without pack units gets none.
 */
#include "app/catalog/ui/ProductDetailsDialog.h"

#include "app/catalog/ProductStore.h"
#include "app/catalog/VariantGenerator.h"
#include "app/catalog/ui/MasterDataCells.h"
#include "app/catalog/ui/ProductListTexts.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ActiveState.h"

#include <QHeaderView>
#include <QLayout>
#include <QTableWidget>

namespace {

// Whitespace counts as empty here, but text that has content is returned untrimmed. Callers wrap
// optional values in it so that an unset field still shows a dash.
QString blank(const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral(" - ") : text; }

// Expects the cells of a row in the order of the headers; where a column is optional, the callers
// keep the two in step by testing the same setting for both. The returned widget has no parent
// until it is added to the dialog.
QTableWidget *table(const QStringList &headers, const QList<QStringList> &rows)
{
    // An empty list still gets one row, the place where the No Data cell goes.
    auto *widget = new QTableWidget(int(qMax<qsizetype>(rows.size(), 1)), int(headers.size()));
    widget->setObjectName(QStringLiteral("detailsTable"));
    widget->setHorizontalHeaderLabels(headers);
    widget->verticalHeader()->hide();
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget->setSelectionMode(QAbstractItemView::NoSelection);
    widget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    if (rows.isEmpty()) {
        widget->setSpan(0, 0, 1, int(headers.size()));
        widget->setItem(0, 0, new QTableWidgetItem(t(QStringLiteral("No Data"))));
    }
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            widget->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
    }
    // 34 pixels for the header and for each row: three rows give 136. Seven would need 272, so
    // from there the height stays at 260 and the table scrolls.
    widget->setFixedHeight(qMin(260, 34 + widget->rowCount() * 34));
    return widget;
}

} // namespace

ProductDetailsDialog::ProductDetailsDialog(PageSession &session, const SqlRow &row, QWidget *parent)
    : DialogShow(t(QStringLiteral("Show Record")), t(QStringLiteral("View the record details below")), parent)
{
    setObjectName(QStringLiteral("productDetails"));
    setMinimumWidth(880);
    const SettingStore &settings = session.settings();
    const int digits = settings.roundingDigits();
    const QString kind = row.text(QStringLiteral("product_type"));
    const qint64 id = row.toInt(QStringLiteral("id"));
    // Prices in the tables are written with the digits set in the settings: with 3, 2.5 reads
    // 2.500.
    auto money = [digits](double value) { return num::toFixed(value, digits); };

    addRow(t(QStringLiteral("Id")), row.text(QStringLiteral("id")));
    addRow(t(QStringLiteral("Product Type")), ProductListTexts::kindLabel(kind));
    addRow(t(QStringLiteral("Name")), blank(row.text(QStringLiteral("name"))));
    addRow(t(QStringLiteral("Description")), blank(row.text(QStringLiteral("description"))));
    addRow(t(QStringLiteral("SKU")), blank(row.text(QStringLiteral("sku"))));
    addRow(t(QStringLiteral("Barcode")), blank(row.text(QStringLiteral("barcode"))));
    addRow(t(QStringLiteral("Category")), blank(row.text(QStringLiteral("category_name"))));
    addRow(t(QStringLiteral("Unit")), blank(row.text(QStringLiteral("unit_name"))));
    addRow(t(QStringLiteral("Brand")), blank(row.text(QStringLiteral("brand_name"))));
    QString warranty = row.text(QStringLiteral("warranty_name"));
    // The duration is added only to a named warranty; without this test a product that has none
    // would show brackets instead of the dash.
    if (!warranty.isEmpty())
        warranty += QStringLiteral(" (") + MasterDataCells::durationText(row.value(QStringLiteral("warranty_duration_value")),
                                                                          row.text(QStringLiteral("warranty_duration_type")))
                    + QLatin1Char(')');
    addRow(t(QStringLiteral("Warranty")), blank(warranty));
    SqlRows components;
    double cost = row.toDouble(QStringLiteral("cost_price"));
    // A combo's cost is worked out from its parts and replaces the cost_price of the row: 2 of a
    // component costing 3.50 and 1 costing 4 make 11.00. The same components fill the table at the
    // end, so they are queried once.
    if (kind == QLatin1String("combo")) {
        components = ProductStore::loadComboItems(id);
        cost = 0;
        for (const SqlRow &item : std::as_const(components))
            cost += item.toDouble(QStringLiteral("quantity")) * item.toDouble(QStringLiteral("component_cost_price"));
    }
    addRow(t(QStringLiteral("Cost Price")), num::toFixed(cost, 2));
    addRow(t(QStringLiteral("Sale Price")), num::toFixed(row.toDouble(QStringLiteral("sale_price")), 2));
    if (settings.allowWholesalePrice())
        addRow(t(QStringLiteral("Wholesale Price")), num::toFixed(row.toDouble(QStringLiteral("wholesale_price")), 2));
    // Hyphens are taken out first so that a tax text consisting of a lone dash becomes empty and
    // gets the same placeholder as the other rows.
    addRow(t(QStringLiteral("Tax Rate")), blank(ProductListTexts::taxRate(row).remove(QStringLiteral("-"))));
    addRow(t(QStringLiteral("Stock Quantity")), formatQuantity(row.value(QStringLiteral("stock_quantity"))));
    addRow(t(QStringLiteral("Min Stock Level")), formatQuantity(row.value(QStringLiteral("min_stock_level"))));
    addWidgetRow(t(QStringLiteral("Stock")), new ActiveState(row.value(QStringLiteral("allow_stock"))));
    if (settings.allowExpiry() && row.toBool(QStringLiteral("allow_expiry"))) {
        addRow(t(QStringLiteral("Expire After")), MasterDataCells::durationText(row.value(QStringLiteral("expire_after_value")),
                                                                                row.text(QStringLiteral("expire_after_type"))));
        addRow(t(QStringLiteral("Min Expiry Level (days)")), formatQuantity(row.value(QStringLiteral("min_expiry_level"))) + QLatin1Char(' ')
                                                                 + t(QStringLiteral("Days")));
    }
    if (settings.allowBranches()) {
        QStringList names;
        // An empty link list stands for a product sold in every branch, which is also how the form
        // reads it. Links whose branch is not among the loaded ones add no name.
        const QVariantList linked = ProductStore::loadProductBranchIds(id);
        for (const SqlRow &branch : ProductStore::loadBranches()) {
            if (linked.contains(branch.value(QStringLiteral("id"))))
                names.append(branch.text(QStringLiteral("name")));
        }
        addRow(t(QStringLiteral("Branches")), linked.isEmpty() ? t(QStringLiteral("All Branches")) : blank(names.join(QStringLiteral(", "))));
    }
    addWidgetRow(t(QStringLiteral("Is Active")), new ActiveState(row.value(QStringLiteral("is_active"))));
    // Both formatters may return nothing; that becomes an empty string and then the dash.
    addRow(t(QStringLiteral("Updated At")), blank(formatRelativeTime(row.value(QStringLiteral("updated_at"))).value_or(QString())));
    addRow(t(QStringLiteral("Created At")), blank(formatDateTime(row.value(QStringLiteral("created_at"))).value_or(QString())));

    QWidget *section = nullptr;
    if (kind == QLatin1String("variation")) {
        QList<QStringList> rows;
        for (const QVariantMap &child : ProductStore::loadVariants(id)) {
            // fromStored() is used for the label alone; prices, stock and state are read from the
            // stored child itself.
            const QVariantMap variant = VariantGenerator::fromStored(child);
            QStringList cells{variant.value(QStringLiteral("label")).toString(), blank(child.value(QStringLiteral("sku")).toString()),
                              money(child.value(QStringLiteral("sale_price")).toDouble())};
            if (settings.allowWholesalePrice())
                cells.append(money(child.value(QStringLiteral("wholesale_price")).toDouble()));
            cells << formatQuantity(child.value(QStringLiteral("stock_quantity")))
                  << (child.value(QStringLiteral("is_active")).toInt() ? t(QStringLiteral("Active")) : t(QStringLiteral("Not Active")));
            rows.append(cells);
        }
        QStringList headers{t(QStringLiteral("Variant")), t(QStringLiteral("SKU")), t(QStringLiteral("Sale Price"))};
        // Must test the same setting as the cells above, or the columns from here on would sit
        // under the wrong headers.
        if (settings.allowWholesalePrice())
            headers.append(t(QStringLiteral("Wholesale Price")));
        headers << t(QStringLiteral("Stock")) << t(QStringLiteral("Is Active"));
        // A row with an empty value acts as the heading of the table added below.
        addRow(t(QStringLiteral("Variants")), QString());
        section = table(headers, rows);
    } else if (kind == QLatin1String("combo")) {
        QList<QStringList> rows;
        for (const SqlRow &item : std::as_const(components)) {
            QStringList cells{item.text(QStringLiteral("component_name")), blank(item.text(QStringLiteral("component_sku"))),
                              formatQuantity(item.value(QStringLiteral("quantity")))};
            if (settings.allowStock())
                cells.append(money(item.toDouble(QStringLiteral("component_cost_price"))));
            rows.append(cells);
        }
        QStringList headers{t(QStringLiteral("Product")), t(QStringLiteral("SKU")), t(QStringLiteral("Quantity"))};
        if (settings.allowStock())
            headers.append(t(QStringLiteral("Cost Price")));
        addRow(t(QStringLiteral("Combo Components")), QString());
        section = table(headers, rows);
    } else if (row.toInt(QStringLiteral("units_count")) > 0) {
        QList<QStringList> rows;
        // Reached for the other kinds when units_count says there are packs, which spares the
        // query for the rest. The pack size is shown in the product's own unit, such as 12 pcs for
        // a factor of 12.
        for (const SqlRow &unit : ProductStore::loadProductUnits(id))
            rows.append({blank(unit.text(QStringLiteral("unit_name"))),
                         formatQuantity(unit.value(QStringLiteral("factor"))) + QLatin1Char(' ') + row.text(QStringLiteral("unit_name")),
                         money(unit.toDouble(QStringLiteral("cost_price"))), money(unit.toDouble(QStringLiteral("sale_price"))),
                         money(unit.toDouble(QStringLiteral("wholesale_price"))), blank(unit.text(QStringLiteral("barcode"))),
                         blank(unit.text(QStringLiteral("sku")))});
        addRow(t(QStringLiteral("Pack Units")), QString());
        section = table({t(QStringLiteral("Unit")), t(QStringLiteral("Pack Size")), t(QStringLiteral("Cost Price")),
                         t(QStringLiteral("Sale Price")), t(QStringLiteral("Wholesale Price")), t(QStringLiteral("Barcode")),
                         t(QStringLiteral("SKU"))},
                        rows);
    }
    if (section)
        addWidgetRow(QString(), section);
}
