/*
 * Shows the offers as a filterable table and opens the dialogs that add, edit, show and assign
 * products to them. The list, the filters and the dialogs work on one store, so the page keeps no
 * copy of the rows. Cell texts come from the column functions, while the tag colours and icons
 * come from delegates that look the row up again by index. Filter changes go from the fields to
 * the store, and a change of the store's filters comes back to the fields. Failures while
 * re-reading or deleting an offer end in an error toast.
 */
#include "app/offers/ui/OffersPage.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/offers/OfferFormRules.h"
#include "app/offers/OfferKinds.h"
#include "app/offers/OfferStore.h"
#include "app/offers/ui/OfferStyle.h"
#include "app/offers/ui/AssignProductsDialog.h"
#include "app/offers/ui/OfferDetailsDialog.h"
#include "app/offers/ui/OfferFormDialog.h"
#include "app/offers/ui/OfferIcons.h"
#include "app/shell/ui/OfferTagDelegate.h"
#include "app/shell/ui/CanGuard.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormDateRange.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/SmallViewport.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

namespace {

QString orDash(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("—"));
}

offers::OfferStatus statusOf(const SqlRow &row)
{
    // Worked out from the clock on each call, not stored, so the status can change between two
    // paints without the row being read again.
    return offers::offerStatus(CheckedMap::fromRow(row), Clock::current().now());
}

QColor statusTone(offers::OfferStatus status)
{
    const UiColors &colors = UiTheme::colors();
    switch (status) {
    case offers::OfferStatus::Inactive:
        return colors.muted;
    case offers::OfferStatus::Expired:
        return colors.danger;
    case offers::OfferStatus::Scheduled:
        return colors.info;
    case offers::OfferStatus::Live:
        // Live leaves the switch for the success colour below; without a default case the compiler
        // can warn when a new status is not handled.
        break;
    }
    return colors.success;
}

} // namespace

OffersPage::OffersPage(OfferStore &store, OfferProductLookup products, QWidget *parent)
    : ListPage(t("Offers"), &store, parent), m_offers(store), m_products(std::move(products))
{
    setObjectName(QStringLiteral("offersPage"));
    OfferStyle::apply(this);
    const auto translate = [](const QString &key) { return t(key); };
    DataTable *list = table();
    list->addNameColumn(t("Offer"));
    // Supplies the text and the width of a tag column; its colour comes from the delegate set on
    // it further down.
    const auto tagColumn = [](const QString &title, std::function<QVariant(const SqlRow &)> value, int width) {
        DataTableColumn column;
        column.title = title;
        column.value = std::move(value);
        column.width = width;
        return column;
    };
    // The order of these calls fixes the column numbers used for the delegates below: the name is
    // 0, the type 1, the value 2, the dates 3 and 4, the products 5 and the status 6. Inserting a
    // column before the status means changing those numbers too.
    list->addColumn(tagColumn(
        t("Type"), [translate](const SqlRow &row) { return offers::offerLabel(CheckedMap::fromRow(row), translate); },
        230));
    list->addColumn(t("Value"), [](const SqlRow &row) {
        return offers::offerValueText(row.toMap(), [](double v) { return formatMoney(v); });
    });
    list->addColumn(t("Start Date"), [](const SqlRow &row) { return orDash(formatDateTime(row.value("starts_at"))); });
    list->addColumn(t("End Date"), [](const SqlRow &row) { return orDash(formatDateTime(row.value("ends_at"))); });
    list->addColumn(DataTableColumn::make(t("Products"), QStringLiteral("products_count"), DataTableColumn::Kind::Number));
    list->addColumn(tagColumn(
        t("Status"), [](const SqlRow &row) { return t(offers::offerStatusKey(statusOf(row))); }, 110));
    list->addActiveColumn(t("Is Active"));
    list->addColumn(t("Updated At"),
                    [](const SqlRow &row) { return formatRelativeTime(row.value("updated_at")).value_or(QStringLiteral("-")); });
    list->addColumn(t("Created At"), [](const SqlRow &row) { return formatDateTime(row.value("created_at")).value_or(QString()); });

    // Reads the store at paint time, so the tags follow the rows loaded last. An index outside the
    // list, as when it has just shrunk, gives an empty row instead of an invalid access.
    const auto rowAt = [this](int index) {
        const SqlRows &rows = m_offers.data();
        return index >= 0 && index < rows.size() ? rows.at(index) : SqlRow();
    };
    // The view does not take ownership of a column delegate, so the view is also passed as its
    // parent to have it deleted along with it.
    list->view()->setItemDelegateForColumn(1, new OfferTagDelegate(
                                                  [rowAt](int index) {
                                                      const offers::OfferTypeInfo *info =
                                                          offers::offerTypeInfo(rowAt(index).text("offer_type"));
                                                      // A type with no known info still gets a tag, with
                                                      // the tone of an empty severity and no icon.
                                                      return OfferTagDelegate::Tag{
                                                          OfferTagDelegate::tone(info ? info->severity : QString()),
                                                          info ? info->icon : QString()};
                                                  },
                                                  list->view(), &OfferIcons::pixmap));
    // Column 6 is the status; its tag carries a tone only, with the icon left empty.
    list->view()->setItemDelegateForColumn(6, new OfferTagDelegate(
                                                  [rowAt](int index) {
                                                      return OfferTagDelegate::Tag{statusTone(statusOf(rowAt(index))), {}};
                                                  },
                                                  list->view()));

    list->addShowAction([this](const SqlRow &row) { openDetails(row); }, [](const SqlRow &) { return hasPermission("offers.view"); });
    list->addEditAction([this](const SqlRow &row) { openOfferForm(row); }, [](const SqlRow &) { return hasPermission("offers.edit"); });
    list->addRowAction({QStringLiteral("assign"), t("Assign Products"), QStringLiteral("plus"),
                        [this](const SqlRow &row) { openAssign(row); }, [](const SqlRow &) { return hasPermission("offers.assign"); },
                        false});
    list->addRowAction({QStringLiteral("delete"), t("Delete Record"), QStringLiteral("trash"),
                        [this](const SqlRow &row) {
                            // The row is captured by value because the list may be reloaded while
                            // the question is open; the offer is deleted only from the callback.
                            ConfirmDialog::askDelete(this, row.text("name"), [this, row] { deleteOffer(row); });
                        },
                        [](const SqlRow &) { return hasPermission("offers.delete"); }, true});
    can(list->addNewButton([this] { openOfferForm(); }), QStringLiteral("offers.create"));
    buildFilters();
}

void OffersPage::buildFilters()
{
    auto *filters = new QWidget;
    filters->setObjectName(QStringLiteral("offerFilters"));
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    SmallViewport::stackOnPhone(filters, row); // one filter a line on a phone

    auto *active = new FormSelect(QStringLiteral("is_active"));
    // The active switch, not the computed status of the "Status" column.
    active->setLabel(t("Is Active"));
    active->setPlaceholder(t("Is Active"));
    // The option values 1 and 0 are what the store receives as the filter.
    active->setOptions({{1, t("Active"), {}, {}}, {0, t("Not Active"), {}, {}}});
    auto *type = new FormSelect(QStringLiteral("offer_type"));
    type->setLabel(t("Type"));
    type->setPlaceholder(t("Type"));
    SelectOptions kinds;
    // The choices come from the same kind table that the type tags use, so a kind added there
    // appears here as well.
    for (const offers::OfferTypeInfo &info : offers::offerTypeInfos())
        kinds.append({info.type, t(info.label), {}, {}});
    type->setOptions(kinds);
    auto *period = new FormDateRange(QStringLiteral("date_range"));
    period->setLabel(t("Date Range"));
    for (FormSelect *select : {active, type}) {
        // The field's name doubles as the filter key, so renaming a field here also means changing
        // the key read back in the reset handler below.
        connect(select, &FormField::valueChanged, this,
                [this, select](const QVariant &value) { m_offers.setFilter(select->name(), value); });
        row->addWidget(select);
    }
    connect(period, &FormField::valueChanged, this,
            [this](const QVariant &value) { m_offers.setFilter(QStringLiteral("date_range"), value); });
    row->addWidget(period);
    row->addStretch();
    // A reset of the list's filters (on mount) empties the fields too.
    connect(&m_offers, &ListStore::filtersChanged, this, [this, active, type, period] {
        // Signals are blocked while the fields are refilled; otherwise each setValue would report
        // a change and set the store's filter again from inside its own notification.
        const QSignalBlocker a(active), b(type), c(period);
        active->setValue(m_offers.filter(QStringLiteral("is_active")));
        type->setValue(m_offers.filter(QStringLiteral("offer_type")));
        period->setValue(m_offers.filter(QStringLiteral("date_range")));
    });
    table()->setFiltersWidget(filters);
}

// Without a record the form opens for a new offer. With one, the offer is read again by id, and
// the result is null when that read fails or the offer is gone, so callers must check it.
OfferFormDialog *OffersPage::openOfferForm(const std::optional<SqlRow> &record)
{
    std::optional<SqlRow> current = record;
    if (record) {
        // Edit what is stored now, not what the list read earlier.
        try {
            current = m_offers.findWithCount(record->toInt("id"));
        } catch (const std::exception &error) {
            ErrorToast::show(error);
            return nullptr;
        }
        // The offer no longer exists, for instance because it was deleted after the list was
        // loaded; no form opens.
        if (!current)
            return nullptr;
    }
    auto *dialog = new OfferFormDialog(m_offers, m_products, current, this);
    // The dialog deletes itself on closing, and open() returns at once, so the returned pointer
    // must not be kept past that point.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

OfferDetailsDialog *OffersPage::openDetails(const SqlRow &record)
{
    // Takes the row as the list read it, without the fresh read that editing does.
    auto *dialog = new OfferDetailsDialog(m_offers, record, this);
    dialog->open();
    return dialog;
}

AssignProductsDialog *OffersPage::openAssign(const SqlRow &record)
{
    auto *dialog = new AssignProductsDialog(m_offers, m_products, record, this);
    dialog->open();
    return dialog;
}

void OffersPage::deleteOffer(const SqlRow &record)
{
    // Asks nothing itself; the row action confirms first. The success toast is reached only when
    // the store did not throw, so a failed delete shows just the error.
    try {
        m_offers.destroyOffer(record.toInt("id"));
        ToastService::current().info(t("Confirmed Proccess"), t("Record deleted successfully"), 3000);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}
