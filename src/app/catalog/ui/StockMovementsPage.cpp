/*
 * Lists the stock movements in a table with filters, and runs the show, edit, delete and add
 * actions on them. The constructor defines the columns, the tag drawing and the row actions, then
 * adds the filter bar, whose changes go straight to the store as filters. The dialogs work on the
 * row passed to them by the action. Deletion takes two steps: askDelete() picks the question, and
 * deleteMovement() runs after the user agrees and reports the result as a toast.
 */
#include "app/catalog/ui/StockMovementsPage.h"

#include "app/catalog/ProductLookups.h"
#include "app/catalog/StockMovementStore.h"
#include "app/catalog/ui/StockMovementDialog.h"
#include "app/catalog/ui/StockMovementTexts.h"
#include "app/catalog/ui/StockTagDelegate.h"
#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/CanGuard.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/Route.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/FormDateRange.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/SmallViewport.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

namespace {

// Text made only of spaces counts as empty here; other text is returned untrimmed.
QString orDash(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

// Takes an optional because the date formatters may have nothing to return; a missing and an empty
// text both become " - ".
QString orBlank(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral(" - ");
}

} // namespace

StockMovementsPage::StockMovementsPage(PageSession &session, QWidget *parent)
    : ListPage(t("Stock Movements"), &session.store<StockMovementStore>(), parent), m_session(session),
      m_store(session.store<StockMovementStore>())
{
    setObjectName(QStringLiteral("stockMovementsPage"));
    DataTable *list = table();
    // Built by hand because this column needs a kind, unlike those added below with just a title
    // and a value function.
    DataTableColumn product;
    product.title = t("Product");
    product.kind = DataTableColumn::Kind::Name;
    product.value = [](const SqlRow &row) { return orDash(row.text(QStringLiteral("product_name"))); };
    list->addColumn(product);
    list->addColumn(t("Type"), [](const SqlRow &row) { return StockMovementTexts::typeLabel(row.text(QStringLiteral("type"))); });
    list->addColumn(t("Quantity"), [](const SqlRow &row) { return StockMovementTexts::quantityLabel(row); });
    list->addColumn(t("Reason"), [](const SqlRow &row) { return StockMovementTexts::reasonLabel(row); });
    list->addColumn(t("Reference"), [](const SqlRow &row) { return orDash(row.text(QStringLiteral("reference"))); });
    list->addColumn(t("Occurred At"), [](const SqlRow &row) {
        return formatDateTime(row.value(QStringLiteral("occurred_at"))).value_or(QStringLiteral("-"));
    });
    // The view does not take ownership of a column delegate, so it is made the parent here. One
    // delegate can serve both columns.
    auto *tags = new StockTagDelegate(list->view());
    // 1 and 2 are the Type and Quantity columns, counted from zero in the order added above.
    // Inserting or moving a column means changing these numbers too.
    list->view()->setItemDelegateForColumn(1, tags);
    list->view()->setItemDelegateForColumn(2, tags);

    // The right is looked up once, while the page is being built, and the returned function gives
    // that same answer for each row. This avoids a permission check per row, but a right that
    // changes later shows only on a new page.
    const auto allowed = [](const char *permission) {
        const bool right = hasPermission(QLatin1String(permission));
        return [right](const SqlRow &) { return right; };
    };
    list->addShowAction([this](const SqlRow &row) { showMovement(row); }, allowed("stock_movements.view"));
    list->addEditAction([this](const SqlRow &row) { openEntry(row); }, allowed("stock_movements.edit"));
    RowAction remove;
    remove.id = QStringLiteral("delete");
    remove.label = t("Delete Record");
    remove.icon = QStringLiteral("trash");
    remove.danger = true;
    remove.run = [this](const SqlRow &row) { askDelete(row); };
    remove.enabled = allowed("stock_movements.delete");
    list->addRowAction(remove);
    list->addNewButton([this] { openEntry(); }, hasPermission(QStringLiteral("stock_movements.create")));
    list->setFiltersWidget(buildFilters());
}

QWidget *StockMovementsPage::buildFilters()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("stockMovementFilters"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    SmallViewport::stackOnPhone(bar, row); // one filter a line on a phone
    m_productFilter = new FormSelect(QStringLiteral("product_id"));
    m_productFilter->setLabel(t("Product"));
    // The first function serves the search and the second finds the name for a value set by code.
    // Neither passes a record along, since a filter needs only the id and the name.
    m_productFilter->setRemote(
        [](const QString &query) {
            SelectOptions options;
            for (const SqlRow &product : ProductLookups::searchProductNames(query))
                options.append({product.value(QStringLiteral("id")), product.text(QStringLiteral("name")), {}, {}});
            return options;
        },
        [](const QVariant &value) -> std::optional<SelectOption> {
            if (const std::optional<SqlRow> product = ProductLookups::findProductSummary(value))
                return SelectOption{product->value(QStringLiteral("id")), product->text(QStringLiteral("name")), {}, {}};
            return std::nullopt;
        });
    m_typeFilter = new FormSelect(QStringLiteral("type"));
    m_typeFilter->setOptions({{QStringLiteral("in"), t("Stock In"), {}, {}}, {QStringLiteral("out"), t("Stock Out"), {}, {}}});
    m_dateFilter = new FormDateRange(QStringLiteral("date_range"));
    auto *clear = new QPushButton(t("Clear"));
    clear->setObjectName(QStringLiteral("clearFilters"));
    clear->setProperty("variant", "outlined");
    row->addWidget(m_productFilter, 2);
    row->addWidget(m_typeFilter, 1);
    row->addWidget(m_dateFilter, 2);
    row->addWidget(clear, 0, Qt::AlignBottom);
    // The casts give the list one element type, as the date range is a different class from the
    // two selects. Each field's name doubles as its filter key in the store, so renaming a field
    // changes which filter it sets.
    for (FormField *field : {static_cast<FormField *>(m_productFilter), static_cast<FormField *>(m_typeFilter),
                             static_cast<FormField *>(m_dateFilter)}) {
        connect(field, &FormField::valueChanged, this,
                [this, field](const QVariant &value) { m_store.setFilter(field->name(), value); });
    }
    // Resets the fields and not the store, whose filters are set here only through the
    // valueChanged connections above; this keeps what the bar shows and what is filtered together.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_productFilter->setValue(QVariant());
        m_typeFilter->setValue(QVariant());
        m_dateFilter->setValue(QVariant());
    });
    return bar;
}

// The frame is made first because it is the page's parent; it is the frame that the route
// receives, not the page.
QWidget *StockMovementsPage::create(PageSession &session, const RouteLocation &location, QWidget *parent)
{
    Q_UNUSED(location);
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t(QStringLiteral("Home")), t(QStringLiteral("Stock Movements"))});
    frame->setContent(new StockMovementsPage(session, frame));
    return frame;
}

// Without a movement this opens a new entry. No product is given in either case, so the product
// field stays open to choice. The returned pointer is valid only until the dialog closes.
StockMovementDialog *StockMovementsPage::openEntry(const std::optional<SqlRow> &movement)
{
    auto *dialog = new StockMovementDialog(m_session, movement, std::nullopt, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Shows the values of the row as passed in, without reading it again from the store. Most empty
// values appear as " - ", while the packing and expiry rows are left out altogether when the
// movement has no such date.
DialogShow *StockMovementsPage::showMovement(const SqlRow &movement)
{
    auto *dialog = new DialogShow(t("Show Record"), t("View the record details below"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addRow(t("ID"), movement.text(QStringLiteral("id")));
    dialog->addRow(t("Product"), orBlank(movement.text(QStringLiteral("product_name"))));
    dialog->addRow(t("Type"), StockMovementTexts::typeLabel(movement.text(QStringLiteral("type"))));
    // Drops the sign and its space, since the row above already tells the direction: "- 2.5 pcs"
    // becomes "2.5 pcs".
    dialog->addRow(t("Quantity"), StockMovementTexts::quantityLabel(movement).mid(2));
    dialog->addRow(t("Reason"), orBlank(movement.text(QStringLiteral("reason"))));
    dialog->addRow(t("Reference"), orBlank(movement.text(QStringLiteral("reference"))));
    dialog->addRow(t("Notes"), orBlank(movement.text(QStringLiteral("notes"))));
    if (!movement.text(QStringLiteral("packing_date")).isEmpty())
        dialog->addRow(t("Packing Date"), orBlank(formatDate(movement.value(QStringLiteral("packing_date")))));
    if (!movement.text(QStringLiteral("expiry_date")).isEmpty())
        dialog->addRow(t("Expiry Date"), orBlank(formatDate(movement.value(QStringLiteral("expiry_date")))));
    dialog->addRow(t("Occurred At"), orBlank(formatDateTime(movement.value(QStringLiteral("occurred_at")))));
    dialog->addRow(t("Updated At"), orBlank(formatRelativeTime(movement.value(QStringLiteral("updated_at")))));
    dialog->addRow(t("Created At"), orBlank(formatDateTime(movement.value(QStringLiteral("created_at")))));
    dialog->open();
    return dialog;
}

// An ordinary row gets the standard delete question with its product name. A row written by a
// document gets a stronger one that names the document, as deleting it changes the stock but not
// that document.
void StockMovementsPage::askDelete(const SqlRow &movement)
{
    if (!StockMovementStore::writtenByDocument(movement)) {
        // The row is captured by copy, so the answer does not depend on the caller's reference
        // still being valid.
        ConfirmDialog::askDelete(this, movement.text(QStringLiteral("product_name")), [this, movement] { deleteMovement(movement); });
        return;
    }
    ConfirmOptions options;
    options.header = t("Danger Zone");
    options.message = StockMovementTexts::documentWarning(movement, true);
    options.rejectLabel = t("Cancel");
    options.acceptLabel = t("Delete");
    options.danger = true;
    ConfirmDialog::ask(this, options, [this, movement] { deleteMovement(movement); });
}

// Deletes without asking, so user actions should come through askDelete(). Only the id is used
// from the row.
void StockMovementsPage::deleteMovement(const SqlRow &movement)
{
    try {
        m_store.destroy(movement.value(QStringLiteral("id")));
        // Reached only if destroy() did not throw; a failure goes to the error toast instead, so
        // the user sees one message or the other.
        ToastService::current().info(t("Confirmed Proccess"), t("Record deleted successfully"), 3000);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}
