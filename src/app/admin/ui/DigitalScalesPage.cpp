/*
 * Sets up the list of digital scales with its filters, a form dialog and a read-only details
 * dialog. The constructor gives the base class one factory for each dialog, and the base calls
 * them when a row or button asks for it. In the form, ScaleFormRules judges the values and
 * DialogRules turns its refusals into messages for the fields. The filter and the form share
 * valueTypes, so both offer the same choices.
 */
#include "app/admin/ui/DigitalScalesPage.h"

#include "app/admin/DigitalScaleStore.h"
#include "app/admin/ScaleFormRules.h"
#include "app/admin/ui/DialogRules.h"
#include "app/shell/ui/layout/NoAccessPage.h"
#include "app/i18n/Translator.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/CellText.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogForm.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormSwitch.h"
#include "app/shell/ui/ListFilterBar.h"
#include "app/shell/ui/PerBranchBadge.h"

#include <QPushButton>

namespace {

// The first text of each option is the value that is stored, and it doubles as the translation key
// of the label. The value type column and the details dialog rely on this when they pass the
// stored text to t(). A new type therefore needs an option here and a translation under the same
// key.
SelectOptions valueTypes()
{
    return {{QStringLiteral("weight"), t("weight"), {}, {}}, {QStringLiteral("price"), t("price"), {}, {}}};
}

} // namespace

DigitalScalesPage::DigitalScalesPage(PageSession &session, QWidget *parent)
    : ListPage(t("Digital Scale Settings"), new DigitalScaleStore(session), parent)
{
    setObjectName(QStringLiteral("digitalScalesPage"));
    DataTable *list = table();
    list->addNameColumn(t("Digital Scale"));
    list->addColumn(t("Prefix"), "prefix");
    list->addColumn(t("Value Type"), [](const SqlRow &row) { return t(row.text("value_type")); });
    list->addColumn(DataTableColumn::make(t("Product Code Length"), QStringLiteral("product_code_length"), DataTableColumn::Kind::Number));
    list->addColumn(DataTableColumn::make(t("Value Length"), QStringLiteral("value_length"), DataTableColumn::Kind::Number));
    list->addColumn(DataTableColumn::make(t("Decimal Places"), QStringLiteral("decimal_places"), DataTableColumn::Kind::Number));
    list->addActiveColumn(t("Is Active"));
    list->addColumn(t("Updated At"), [](const SqlRow &row) { return CellText::relative(row.value("updated_at")); });
    list->addColumn(t("Created At"), [](const SqlRow &row) { return CellText::dateTime(row.value("created_at")); });
    // The flags are matched by position: view, create, edit, delete. The permissions are read
    // once, while the page is being built.
    addStandardActions({hasPermission("digital_scales.view"), hasPermission("digital_scales.create"),
                        hasPermission("digital_scales.edit"), hasPermission("digital_scales.delete")});

    list->addHeaderWidget(new PerBranchBadge(session.settings().allowBranches()));
    auto *printers = new QPushButton(t("Category Printer Settings"));
    printers->setProperty("variant", "outlined");
    // The lambda uses the session by reference, so the session must outlive the page. The page is
    // the connection's context object, which ends the connection when the page is destroyed.
    connect(printers, &QPushButton::clicked, this, [&session] { session.router().push(QStringLiteral("category-printers.index")); });
    list->addHeaderWidget(printers);

    auto *filters = new ListFilterBar(store());
    filters->addSelect(QStringLiteral("value_type"), t("Value Type"), valueTypes());
    filters->addActive();
    list->setFiltersWidget(filters);

    // Builds a new dialog for each opening. The record holds the row being edited and is empty for
    // a new scale.
    setFormFactory([this](const std::optional<SqlRow> &record, QWidget *dialogParent) {
        auto *dialog = new DialogForm(store(), record, dialogParent);
        dialog->addField(new FormInput(QStringLiteral("name")))->setRequired(true);
        dialog->addField(new FormInput(QStringLiteral("prefix")))->setRequired(true);
        auto *type = dialog->addField(new FormSelect(QStringLiteral("value_type")));
        type->setOptions(valueTypes());
        type->setRequired(true);
        dialog->addField(new FormNumber(QStringLiteral("decimal_places"), 0))->setRequired(true);
        dialog->addField(new FormNumber(QStringLiteral("product_code_length"), 0))->setRequired(true);
        dialog->addField(new FormNumber(QStringLiteral("value_length"), 0))->setRequired(true);
        dialog->addField(new FormSwitch(QStringLiteral("is_active")), 2);
        // Name and prefix are registered separately, so each has to be unique by itself and not
        // merely as a pair.
        dialog->setUnique(QStringLiteral("name"));
        dialog->setUnique(QStringLiteral("prefix"));
        // The value type given here has to be one of the keys in valueTypes, or the select would
        // have no option to show for it.
        dialog->setDefaults({{"value_type", "weight"}, {"decimal_places", 3}, {"product_code_length", 5},
                             {"value_length", 5}, {"is_active", 1}});
        dialog->setFailureStyle(DialogForm::FailureStyle::Alert);
        // The dialog's pointer is captured by value because the local variable is gone once the
        // factory returns. The dialog itself holds this rule, so the pointer is valid whenever the
        // rule runs. It is needed to look up the fields' titles for the messages.
        dialog->setRules(
            [dialog](const CheckedMap &form) { return DialogRules::messages(*dialog, ScaleFormRules::check(form)); });
        return dialog;
    });
    // The parent offered by the caller is left unused, because details() makes the page itself the
    // dialog's parent.
    setShowFactory([this](const SqlRow &row, QWidget *) { return details(row); });
}

// Fills the dialog from the row the table already has, without asking the store again, so it shows
// the values as they were last loaded. The caller has to show the dialog; as a child of the page
// it is destroyed with the page at the latest.
DialogShow *DigitalScalesPage::details(const SqlRow &row)
{
    auto *dialog = new DialogShow(t("Show Record"), t("View the record details below"), this);
    dialog->addRow(t("Id"), row.text("id"));
    dialog->addRow(t("Name"), CellText::dash(row.text("name")));
    dialog->addRow(t("Prefix"), CellText::dash(row.text("prefix")));
    dialog->addRow(t("Value Type"), t(row.text("value_type")));
    dialog->addRow(t("Product Code Length"), row.text("product_code_length"));
    dialog->addRow(t("Value Length"), row.text("value_length"));
    dialog->addRow(t("Decimal Places"), row.text("decimal_places"));
    // The active state is a widget and not text, so it goes in through addWidgetRow.
    dialog->addWidgetRow(t("Is Active"), new ActiveState(row.value("is_active")));
    dialog->addRow(t("Updated At"), CellText::relative(row.value("updated_at")));
    dialog->addRow(t("Created At"), CellText::dateTime(row.value("created_at")));
    return dialog;
}

QWidget *DigitalScalesPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    // The lambda leaves construction to the frame, which gets the permission name alongside it.
    // The widget the frame passes in becomes the page's parent and so owns it.
    return NoAccessPage::frame(session, t("Digital Scale Settings"), QStringLiteral("digital_scales.list"),
                               [&session](QWidget *frame) { return new DigitalScalesPage(session, frame); }, parent);
}
