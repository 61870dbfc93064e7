/*
 * Builds the products screen: a table with its columns, row actions, header buttons and filter
 * bar, placed inside the dashboard frame. Shop settings and permissions are read while the page is
 * being built and decide which columns, filters and actions exist or are enabled. Filter fields
 * write to the product store under their own names, and the row actions open dialogs or delete
 * through that same store. Failures in loading filter choices, opening details or deleting end as
 * toasts instead of leaving the page.
 */
#include "app/catalog/ui/ProductsPage.h"

#include "app/catalog/ProductStore.h"
#include "app/catalog/StockEntryRule.h"
#include "app/catalog/ui/ProductCellDelegate.h"
#include "app/catalog/ui/ProductDetailsDialog.h"
#include "app/catalog/ui/ProductFormDialog.h"
#include "app/catalog/ui/ProductNameDelegate.h"
#include "app/catalog/ui/ProductListTexts.h"
#include "app/catalog/ui/StockMovementDialog.h"
#include "app/catalog/ui/ToneTagDelegate.h"
#include "app/shell/ui/SmallViewport.h"
#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/FormDateRange.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/layout/DashboardLayout.h"

#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTableView>

namespace {

// One slot shared by all products pages, created on first use so it can be set at any moment
// during start-up.
ProductsPage::ToolbarExtension &toolbarExtension()
{
    static ProductsPage::ToolbarExtension extension;
    return extension;
}

// The id becomes the option's value, which is what the filter passes to the store, and the name
// its label.
SelectOptions optionsOf(const SqlRows &rows)
{
    SelectOptions options;
    for (const SqlRow &row : rows)
        options.append({row.value(QStringLiteral("id")), row.text(QStringLiteral("name")), {}, {}});
    return options;
}

} // namespace

// Replaces any earlier extension. The constructor reads it once, so pages already built keep the
// toolbar they have.
void ProductsPage::setToolbarExtension(ToolbarExtension extension)
{
    toolbarExtension() = std::move(extension);
}

ProductsPage::ProductsPage(PageSession &session, QWidget *parent)
    : ListPage(t(QStringLiteral("Products")), &session.store<ProductStore>(), parent), m_session(session),
      m_store(session.store<ProductStore>())
{
    setObjectName(QStringLiteral("productsPage"));
    const SettingStore &settings = session.settings();
    DataTable *list = table();
    list->addNameColumn(t(QStringLiteral("Product")));
    list->view()->setItemDelegateForColumn(0, new ProductNameDelegate(list->view()));
    // Index of the next column to add; the name column is 0. Delegates are set by index and the
    // category and brand columns are optional, so each column added before Stock must raise it by
    // one. With both optional columns Sale Price is 5 and Stock 7; with neither they are 3 and 5.
    // Missing one step would put the price and stock delegates on the wrong columns.
    int column = 1;
    list->addColumn(t(QStringLiteral("Product Type")), [](const SqlRow &row) { return ProductListTexts::kindCell(row); });
    list->view()->setItemDelegateForColumn(
        column++, new ToneTagDelegate([](const SqlRow &row) { return ProductListTexts::kindTone(row.text(QStringLiteral("product_type"))); },
                                      false, list->view()));
    list->addColumn(t(QStringLiteral("Barcode")), [](const SqlRow &row) { return ProductListTexts::orDash(row.text(QStringLiteral("barcode"))); });
    ++column;
    if (settings.allowCategory()) {
        list->addColumn(t(QStringLiteral("Category")),
                        [](const SqlRow &row) { return ProductListTexts::orDash(row.text(QStringLiteral("category_name"))); });
        ++column;
    }
    if (settings.allowBrand()) {
        list->addColumn(t(QStringLiteral("Brand")),
                        [](const SqlRow &row) { return ProductListTexts::orDash(row.text(QStringLiteral("brand_name"))); });
        ++column;
    }
    // The lambda copies this pointer and reads the offer tiers each time a cell's text is asked
    // for, so the store must outlive the table.
    const ProductStore *store = &m_store;
    list->addColumn(t(QStringLiteral("Sale Price")), [store](const SqlRow &row) {
        return ProductListTexts::price(row, store->offerTiers(row.toInt(QStringLiteral("offer_id")))).shown;
    });
    list->view()->setItemDelegateForColumn(column++, new ProductCellDelegate(ProductCellDelegate::Kind::Price, store, list->view()));
    list->addColumn(t(QStringLiteral("Tax Rate")), [](const SqlRow &row) { return ProductListTexts::taxRate(row); });
    ++column;
    list->addColumn(t(QStringLiteral("Stock")), [](const SqlRow &row) { return ProductListTexts::stock(row); });
    list->view()->setItemDelegateForColumn(column++, new ProductCellDelegate(ProductCellDelegate::Kind::Stock, store, list->view()));
    // No delegate is set by index from here on, so the counter is no longer raised; a later column
    // with its own delegate would need that again.
    list->addActiveColumn(t(QStringLiteral("Is Active")));
    list->addColumn(t(QStringLiteral("Updated At")),
                    [](const SqlRow &row) { return formatRelativeTime(row.value(QStringLiteral("updated_at"))).value_or(QStringLiteral("-")); });
    list->addColumn(t(QStringLiteral("Created At")),
                    [](const SqlRow &row) { return formatDateTime(row.value(QStringLiteral("created_at"))).value_or(QStringLiteral("-")); });

    // Asks for the permission once and returns a test giving the same answer for every row. A
    // permission changed later shows only on a newly built page.
    const auto allowed = [](const QString &permission) {
        const bool right = hasPermission(permission);
        return [right](const SqlRow &) { return right; };
    };
    list->addShowAction([this](const SqlRow &row) { openDetails(row); }, allowed(QStringLiteral("products.view")));
    list->addEditAction([this](const SqlRow &row) { openProductForm(row); }, allowed(QStringLiteral("products.edit")));
    RowAction stock;
    stock.id = QStringLiteral("stock");
    stock.label = t(QStringLiteral("Manage Stock"));
    stock.icon = QStringLiteral("box");
    stock.run = [this](const SqlRow &row) { openStock(row); };
    const bool mayMoveStock = hasPermission(QStringLiteral("stock_movements.create"));
    // Two separate tests: the first decides whether a row has the action at all, the second
    // whether it can be used, which also takes the user's permission into account.
    stock.visible = &StockEntryRule::shown;
    stock.enabled = [mayMoveStock](const SqlRow &row) { return StockEntryRule::usable(row, mayMoveStock); };
    list->addRowAction(stock);
    RowAction remove;
    remove.id = QStringLiteral("delete");
    remove.label = t(QStringLiteral("Delete Record"));
    remove.icon = QStringLiteral("trash");
    remove.danger = true;
    remove.run = [this](const SqlRow &row) {
        ConfirmOptions options;
        options.header = t(QStringLiteral("Danger Zone"));
        options.message = t(QStringLiteral("Do you want to delete this record?"));
        options.rejectLabel = t(QStringLiteral("Cancel"));
        options.acceptLabel = t(QStringLiteral("Delete"));
        options.danger = true;
        // The row is copied into the callback because the answer may come after this handler's
        // reference is gone. Nothing is deleted unless the callback runs.
        ConfirmDialog::ask(this, options, [this, row] { deleteProduct(row); });
    };
    remove.enabled = allowed(QStringLiteral("products.delete"));
    list->addRowAction(remove);

    if (settings.allowBarcodeScan()) {
        auto *checker = new QPushButton(t(QStringLiteral("Price Checker")));
        checker->setObjectName(QStringLiteral("priceChecker"));
        checker->setProperty("variant", "outlined");
        checker->setIcon(KitIcons::icon(QStringLiteral("barcode")));
        connect(checker, &QPushButton::clicked, this, [this] {
            // Climbs the parents at the time of the click, since the page may be placed in its
            // frame after construction. Without a DashboardLayout above it the button does
            // nothing.
            for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
                if (auto *frame = qobject_cast<DashboardLayout *>(up)) {
                    frame->requestPriceCheck();
                    return;
                }
            }
        });
        list->addHeaderWidget(checker);
    }
    // Runs only when an extension has been set, and it may return null to add nothing for this
    // session. It receives a page still under construction: columns and row actions are there, but
    // the New button and the filters are not.
    if (const ToolbarExtension &extension = toolbarExtension()) {
        if (QWidget *widget = extension(session, *this))
            list->addHeaderWidget(widget);
    }
    list->addNewButton([this] { openProductForm(); }, hasPermission(QStringLiteral("products.create")));
    list->setFiltersWidget(buildFilters());
}

// Creates the fields first and places them afterwards, because their number depends on the
// settings and on which lists have entries. The order of creation is the order on screen.
QWidget *ProductsPage::buildFilters()
{
    const SettingStore &settings = m_session.settings();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("productFilters"));
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    QList<FormField *> fields;
    // The name serves as the filter key given to the store further down, so renaming a field
    // changes what is filtered. The field has no parent until the grid takes it in.
    auto select = [&](const QString &name, const QString &label, const SelectOptions &options) {
        auto *field = new FormSelect(name);
        field->setLabel(label);
        field->setOptions(options);
        fields.append(field);
        return field;
    };
    select(QStringLiteral("is_active"), t(QStringLiteral("Is Active")),
           {{1, t(QStringLiteral("Active")), {}, {}}, {0, t(QStringLiteral("Not Active")), {}, {}}});
    SelectOptions kinds{{QStringLiteral("single"), t(QStringLiteral("Single")), {}, {}}};
    // Shops without variation attributes are not offered that kind.
    if (settings.allowVariationAttribute())
        kinds.append({QStringLiteral("variation"), t(QStringLiteral("Variations")), {}, {}});
    kinds.append({QStringLiteral("combo"), t(QStringLiteral("Combo")), {}, {}});
    select(QStringLiteral("product_type"), t(QStringLiteral("Product Type")), kinds);
    // The lists are read in turn, and the first failure skips the rest. If the units cannot be
    // read, the category filter already added stays, while unit, tax, brand and warranty are left
    // out. The offer and date filters below are added in either case, so the page still opens.
    try {
        const SqlRows categories = ProductStore::loadCategories();
        // An empty list gets no filter, as there would be nothing to choose.
        if (settings.allowCategory() && !categories.isEmpty())
            select(QStringLiteral("category_id"), t(QStringLiteral("Category")), optionsOf(categories));
        const SqlRows units = ProductStore::loadUnits();
        if (settings.allowUnits() && !units.isEmpty())
            select(QStringLiteral("unit_id"), t(QStringLiteral("Unit")), optionsOf(units));
        const SqlRows taxes = ProductStore::loadTaxRates();
        if (!taxes.isEmpty())
            select(QStringLiteral("tax_rate_id"), t(QStringLiteral("Tax Rate")), optionsOf(taxes));
        const SqlRows brands = ProductStore::loadBrands();
        if (settings.allowBrand() && !brands.isEmpty())
            select(QStringLiteral("brand_id"), t(QStringLiteral("Brand")), optionsOf(brands));
        const SqlRows warranties = ProductStore::loadWarranties();
        if (settings.allowWarranty() && !warranties.isEmpty())
            select(QStringLiteral("warranty_id"), t(QStringLiteral("Warranty")), optionsOf(warranties));
    } catch (const std::exception &error) {
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")), FailureText::forUser(error), 4000);
    }
    select(QStringLiteral("has_offer"), t(QStringLiteral("Offer")),
           {{1, t(QStringLiteral("Has Offer")), {}, {}}, {0, t(QStringLiteral("No Offer")), {}, {}}});
    auto *dates = new FormDateRange(QStringLiteral("date_range"));
    fields.append(dates);
    auto *clear = new QPushButton(t(QStringLiteral("Clear")));
    clear->setObjectName(QStringLiteral("clearFilters"));
    clear->setProperty("variant", "outlined");
    // Five a row, one a row on a phone.
    SmallViewport::follow(bar, [grid, fields, clear](bool small) {
        // Fields fill row by row: with five a row the field at index 7 goes to row 1, column 2;
        // with one a row it goes to row 7, column 0. The lambda holds copies of the pointers and
        // the list, as it outlives this method.
        const int perRow = small ? 1 : 5;
        for (int i = 0; i < fields.size(); ++i) {
            // Each field leaves its old cell before it gets the new one, since the same widgets
            // are moved on every switch.
            grid->removeWidget(fields.at(i));
            grid->addWidget(fields.at(i), i / perRow, i % perRow);
        }
        grid->removeWidget(clear);
        // Takes the cell after the last field: with nine fields that is row 1, column 4 when wide,
        // and row 9 on a phone. It is aligned to the bottom to line up with the inputs instead of
        // their labels.
        grid->addWidget(clear, int(fields.size()) / perRow, int(fields.size()) % perRow, Qt::AlignBottom | Qt::AlignLeading);
    });
    for (FormField *field : fields) {
        connect(field, &FormField::valueChanged, this, [this, field](const QVariant &value) { m_store.setFilter(field->name(), value); });
    }
    // Resets the fields only. The store is not touched here; its filters are written through the
    // valueChanged connections above.
    connect(clear, &QPushButton::clicked, this, [fields] {
        for (FormField *field : fields)
            field->setValue(QVariant());
    });
    return bar;
}

// Without a product the form creates a new one, with one it edits that row. open() returns at once
// and the dialog deletes itself on closing, so a caller must not keep the pointer beyond that.
ProductFormDialog *ProductsPage::openProductForm(const std::optional<SqlRow> &product)
{
    auto *dialog = new ProductFormDialog(m_session, {product, {}, {}}, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Building the dialog can throw; the user then sees the reason in a toast and the caller gets
// null, so the result must be checked before use.
DialogShow *ProductsPage::openDetails(const SqlRow &product)
{
    try {
        auto *dialog = new ProductDetailsDialog(m_session, product, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return dialog;
    } catch (const std::exception &error) {
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")), FailureText::forUser(error), 4000);
        return nullptr;
    }
}

StockMovementDialog *ProductsPage::openStock(const SqlRow &product)
{
    auto *dialog = new StockMovementDialog(m_session, std::nullopt, product, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Reloads the table after a saved movement so that the stock column does not keep showing the
    // old quantity.
    connect(dialog, &StockMovementDialog::saved, this, [this] { table()->load(false); });
    dialog->open();
    return dialog;
}

// Only the PRODUCT_IN_USE error gets its own sentence; all others go through the general failure
// text.
QString ProductsPage::deleteFailureText(const std::exception &error)
{
    const auto *app = dynamic_cast<const AppError *>(&error);
    if (!app || app->code() != QLatin1String("PRODUCT_IN_USE"))
        return FailureText::forUser(error);
    // Maps reason codes to translation keys, not to finished texts. The map can therefore be
    // static while t() still follows the current language on each call.
    static const QHash<QString, QString> words{{QStringLiteral("sales"), QStringLiteral("Sales")},
                                               {QStringLiteral("purchases"), QStringLiteral("Purchases")},
                                               {QStringLiteral("stock"), QStringLiteral("Stock")},
                                               {QStringLiteral("returns"), QStringLiteral("Returns")},
                                               {QStringLiteral("combos"), QStringLiteral("Combos")}};
    QStringList reasons;
    // The codes "sales" and "stock" become the translated words for Sales and Stock, joined by the
    // language's own list separator. A code that is not in the map is passed to t() as it stands,
    // so no reason is dropped.
    for (const QJsonValue &reason : app->details().toObject().value(QStringLiteral("reasons")).toArray())
        reasons.append(t(words.value(reason.toString(), reason.toString())));
    return t(QStringLiteral("This product cannot be deleted because it is linked to {reasons}."),
             {{QStringLiteral("reasons"), reasons.join(t(QStringLiteral("list_separator")))}});
}

// Reports both outcomes itself and lets no standard exception out, as it runs from the
// confirmation's callback where nobody would catch one. The failure toast stays longer, since it
// may list several reasons.
void ProductsPage::deleteProduct(const SqlRow &product)
{
    try {
        m_store.destroy(product.value(QStringLiteral("id")));
        ToastService::current().info(t(QStringLiteral("Confirmed Proccess")), t(QStringLiteral("Record deleted successfully")), 3000);
    } catch (const std::exception &error) {
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")), deleteFailureText(error), 5000);
    }
}

// Builds the route's widget and returns the frame, not the page. The page gets the frame as its
// parent, which is what lets the price checker button find it.
QWidget *ProductsPage::create(PageSession &session, const RouteLocation &location, QWidget *parent)
{
    Q_UNUSED(location);
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t(QStringLiteral("Home")), t(QStringLiteral("Products"))});
    frame->setContent(new ProductsPage(session, frame));
    return frame;
}
