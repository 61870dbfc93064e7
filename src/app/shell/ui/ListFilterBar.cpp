/*
 * Keeps a row of filter fields and the store's filters in step, both ways. A field's valueChanged
 * writes the filter of the field's name, and the store's filtersChanged writes all the filters
 * back into the fields with their signals blocked. The add methods build a field and pass it to
 * bind, which does the wiring. The bar does not own the store, which must outlive it.
 */
#include "app/shell/ui/ListFilterBar.h"

#include "app/i18n/Translator.h"
#include "app/shell/ListStore.h"
#include "app/shell/ui/FormDateRange.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/SmallViewport.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

ListFilterBar::ListFilterBar(ListStore *store, QWidget *parent) : QWidget(parent), m_store(store), m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("listFilters"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);
    m_row->addStretch();
    // One filter a line on a phone, each as wide as the page.
    SmallViewport::follow(this, [this](bool small) {
        m_row->setDirection(small ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        for (FormField *field : std::as_const(m_fields))
            field->setMinimumWidth(small ? 0 : 190);
    });
    connect(store, &ListStore::filtersChanged, this, [this] {
        for (FormField *field : std::as_const(m_fields)) {
            // Without the block, setValue would announce the value and write it to the store again
            // from inside the store's own signal.
            const QSignalBlocker quiet(field);
            field->setValue(m_store->filter(field->name()));
        }
    });
}

void ListFilterBar::bind(FormField *field)
{
    m_fields.append(field);
    // A field added while the row is already vertical must get the phone width here, as the
    // handler above only reaches fields bound before it runs.
    field->setMinimumWidth(m_row->direction() == QBoxLayout::TopToBottom ? 0 : 190);
    // The stretch added in the constructor stays the last item, so fields line up before it in the
    // order they were added.
    m_row->insertWidget(m_row->count() - 1, field);
    connect(field, &FormField::valueChanged, this, [this, field](const QVariant &value) {
        m_store->setFilter(field->name(), value);
    });
}

FormField *ListFilterBar::addActive()
{
    return addSelect(QStringLiteral("is_active"), t("Status"), {{1, t("Active"), {}, {}}, {0, t("Not Active"), {}, {}}});
}

FormField *ListFilterBar::addSelect(const QString &name, const QString &label, const SelectOptions &options)
{
    auto *select = new FormSelect(name);
    select->setLabel(label);
    select->setPlaceholder(label);
    // The first choice clears the filter.
    SelectOptions withAll{{QVariant(), t("All"), {}, {}}};
    // Appends the options one by one after the null choice: the status filter ends up with All,
    // Active and Not Active.
    withAll.append(options);
    select->setOptions(withAll);
    bind(select);
    return select;
}

FormField *ListFilterBar::addDateRange(const QString &name)
{
    auto *range = new FormDateRange(name);
    range->setLabel(t("Date Range"));
    bind(range);
    return range;
}

FormField *ListFilterBar::field(const QString &name) const
{
    for (FormField *field : m_fields) {
        // The first field of that name wins, and an unknown name gives null.
        if (field->name() == name)
            return field;
    }
    return nullptr;
}
