/*
 * Assembles a list page for any entity from its descriptor. The constructor turns the column
 * descriptors into table columns, registers the factories for the form and details dialogs, adds
 * the row actions the user has rights for and puts the filter bar in place. Filter widgets write
 * their values into the store under their own field names. showRecord builds the details dialog
 * from the fields of the entity instead of its columns, and create wraps the page in the dashboard
 * frame.
 */
#include "app/catalog/ui/MasterDataPage.h"

#include "app/catalog/FormValue.h"
#include "app/catalog/MasterDataStore.h"
#include "app/catalog/ui/MasterDataCells.h"
#include "app/catalog/ui/MasterDataDialog.h"
#include "app/catalog/ui/ToneTagDelegate.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/FormDateRange.h"
#include "app/shell/ui/FormSelect.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/SmallViewport.h"
#include "app/shell/ui/layout/DashboardLayout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>

namespace {

// Details show a missing value as a dash with spaces around it. The plain "-" that
// MasterDataCells::text returns for an empty value is brought to the same form.
QString orBlank(const QString &text) { return text.trimmed().isEmpty() || text == QLatin1String("-") ? QStringLiteral(" - ") : text; }

} // namespace

MasterDataPage::MasterDataPage(PageSession &session, const MasterDataEntity &entity, QWidget *parent)
    : ListPage(t(entity.title), new MasterDataStore(session, entity), parent)
{
    setObjectName(QStringLiteral("masterDataPage"));
    DataTable *list = table();
    // Counts along with the descriptors, so that a delegate lands on the column just added. A new
    // kind therefore has to add exactly one table column, or the delegates after it shift.
    int index = 0;
    for (const MasterDataColumn &column : entity.columns) {
        const QString title = t(column.title);
        switch (column.kind) {
        case MasterDataColumn::Kind::Name:
            list->addNameColumn(title, column.field);
            break;
        case MasterDataColumn::Kind::Active:
            list->addActiveColumn(title, column.field);
            break;
        default: {
            // The kind and the field name are copied because the lambdas run whenever cells are
            // drawn, long after this loop and perhaps after the descriptor is gone.
            const MasterDataColumn::Kind kind = column.kind;
            const QString field = column.field;
            list->addColumn(title, [kind, field](const SqlRow &row) { return MasterDataCells::text(kind, field, row); });
            if (kind == MasterDataColumn::Kind::YesNoTag) {
                // A view does not take ownership of a column delegate, so the view is also given
                // as its parent and deletes it.
                list->view()->setItemDelegateForColumn(
                    index, new ToneTagDelegate([field](const SqlRow &row) { return MasterDataCells::yesNoTone(row.value(field)); },
                                               false, list->view()));
            }
        }
        }
        ++index;
    }
    // The details factory outlives this constructor, while entity is only a reference; the factory
    // therefore holds its own copy.
    const MasterDataEntity copy = entity;
    setFormFactory([this](const std::optional<SqlRow> &record, QWidget *dialogParent) -> DialogForm * {
        return new MasterDataDialog(entityStore(), record, dialogParent);
    });
    setShowFactory([copy](const SqlRow &row, QWidget *dialogParent) { return showRecord(copy, row, dialogParent); });
    // The rights go in the order view, create, edit, delete; the entity supplies the permission
    // name for each.
    addStandardActions({hasPermission(entity.permission(QStringLiteral("view"))),
                        hasPermission(entity.permission(QStringLiteral("create"))),
                        hasPermission(entity.permission(QStringLiteral("edit"))),
                        hasPermission(entity.permission(QStringLiteral("delete")))});
    // Only the tax rate page gets this shortcut to the digital scale settings. The click handler
    // holds the session by reference, so the session has to outlive the page.
    if (entity.key == QLatin1String("taxRate")) {
        auto *scales = new QPushButton(t(QStringLiteral("Digital Scale Settings")));
        scales->setObjectName(QStringLiteral("digitalScales"));
        scales->setProperty("variant", "outlined");
        connect(scales, &QPushButton::clicked, this,
                [&session] { session.router().push(QStringLiteral("digital-scales.index")); });
        list->addHeaderWidget(scales);
    }
    list->setFiltersWidget(buildFilters(entity));
}

// The cast holds because the constructor hands a MasterDataStore to ListPage; a page with another
// store type would break it.
MasterDataStore *MasterDataPage::entityStore() const
{
    return static_cast<MasterDataStore *>(store());
}

QWidget *MasterDataPage::buildFilters(const MasterDataEntity &entity)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("masterDataFilters"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Collects the filters so that both the store connection and the Clear button reach each of
    // them; a new filter has to be appended here as well as to the row.
    QList<FormField *> fields;
    auto *active = new FormSelect(QStringLiteral("is_active"));
    active->setLabel(t(QStringLiteral("Is Active")));
    active->setOptions({{1, t(QStringLiteral("Active")), {}, {}}, {0, t(QStringLiteral("Not Active")), {}, {}}});
    row->addWidget(active, 1);
    fields.append(active);
    if (entity.dateFilter) {
        auto *dates = new FormDateRange(QStringLiteral("date_range"));
        row->addWidget(dates, 2);
        fields.append(dates);
    } else {
        // Takes the share the date range would have, so the active filter keeps one third of the
        // stretch either way.
        row->addStretch(2);
    }
    auto *clear = new QPushButton(t(QStringLiteral("Clear")));
    clear->setObjectName(QStringLiteral("clearFilters"));
    clear->setProperty("variant", "outlined");
    row->addWidget(clear, 0, Qt::AlignBottom);
    for (FormField *field : fields) {
        // The field name doubles as the filter key in the store, so renaming a widget here changes
        // what is filtered.
        connect(field, &FormField::valueChanged, this,
                [this, field](const QVariant &value) { store()->setFilter(field->name(), value); });
    }
    // The list is captured by value since it is local to this method; the widgets it points to
    // belong to the bar. An invalid QVariant stands for no filter, and the store hears of it
    // through the valueChanged connection above.
    connect(clear, &QPushButton::clicked, this, [fields] {
        for (FormField *field : fields)
            field->setValue(QVariant());
    });
    // One filter a line on a phone.
    SmallViewport::stackOnPhone(bar, row);
    return bar;
}

// Returns the dialog without showing it; that is left to the caller. The row has to hold the
// entity's fields and also id, updated_at and created_at.
DialogShow *MasterDataPage::showRecord(const MasterDataEntity &entity, const SqlRow &row, QWidget *parent)
{
    auto *dialog = new DialogShow(t(QStringLiteral("Show Record")), t(QStringLiteral("View the record details below")), parent);
    dialog->addRow(t(QStringLiteral("Id")), row.text(QStringLiteral("id")));
    for (const MasterDataField &field : entity.fields) {
        const QString label = t(titleCase(field.name));
        switch (field.kind) {
        case MasterDataField::Kind::Active:
            dialog->addWidgetRow(label, new ActiveState(row.value(field.name)));
            break;
        case MasterDataField::Kind::YesNo:
            dialog->addRow(label, MasterDataCells::text(MasterDataColumn::Kind::YesNoTag, field.name, row));
            break;
        // The unit gets no line of its own, because it is shown together with its number under
        // duration_value below.
        case MasterDataField::Kind::Duration:
            break;
        case MasterDataField::Kind::Values:
            // The values are read from values_list and values_count of the row, not from a column
            // with the name of the field.
            dialog->addRow(label, orBlank(row.text(QStringLiteral("values_list"))));
            dialog->addRow(t(QStringLiteral("Values Count")), row.text(QStringLiteral("values_count")));
            break;
        case MasterDataField::Kind::Number:
            // Two number fields are told apart by name: a rate of 5 reads as "5.00%", and
            // duration_value is joined with its unit under the label Duration. Other numbers are
            // shown without a unit.
            if (field.name == QLatin1String("rate"))
                dialog->addRow(label, MasterDataCells::text(MasterDataColumn::Kind::Percent, field.name, row));
            else if (field.name == QLatin1String("duration_value"))
                dialog->addRow(t(QStringLiteral("Duration")),
                               MasterDataCells::text(MasterDataColumn::Kind::Duration, field.name, row));
            else
                dialog->addRow(label, orBlank(num::shortest(FormValue::number(row.value(field.name)))));
            break;
        default:
            dialog->addRow(label, orBlank(row.text(field.name)));
        }
    }
    dialog->addRow(t(QStringLiteral("Updated At")),
                   orBlank(MasterDataCells::text(MasterDataColumn::Kind::Updated, QStringLiteral("updated_at"), row)));
    dialog->addRow(t(QStringLiteral("Created At")),
                   orBlank(MasterDataCells::text(MasterDataColumn::Kind::Created, QStringLiteral("created_at"), row)));
    return dialog;
}

// The frame is the parent of the page, so the caller has just the returned widget to look after.
QWidget *MasterDataPage::create(PageSession &session, const MasterDataEntity &entity, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t(QStringLiteral("Home")), t(entity.title)});
    frame->setContent(new MasterDataPage(session, entity, frame));
    return frame;
}
