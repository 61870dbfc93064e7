/*
 * Builds a filter row by chained calls and ties each field to the store's filter of the same name.
 * Edits go from the field to the store, and a filtersChanged from the store refreshes all the
 * fields without echoing back. Each field keeps its own minimum width, which is dropped on a small
 * viewport and restored on a wide one. The store is held by reference and must outlive the row.
 */
#include "app/shell/ui/ListFilters.h"

#include "app/i18n/Translator.h"
#include "app/shell/ListStore.h"
#include "app/shell/ui/FormDateRange.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/SmallViewport.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

ListFilters::ListFilters(ListStore &store, QWidget *parent) : QWidget(parent), m_store(store), m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("listFilters"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);
    m_row->addStretch();
    // One filter a line on a phone, each as wide as the page.
    SmallViewport::follow(this, [this](bool small) {
        m_small = small;
        m_row->setDirection(small ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        for (FormField *field : std::as_const(m_fields))
            field->setMinimumWidth(small ? 0 : field->property("wideMinimum").toInt());
    });
    connect(&store, &ListStore::filtersChanged, this, [this] {
        for (FormField *field : std::as_const(m_fields)) {
            // Silences the field while the store's value is put in, or each refresh would call
            // setFilter again.
            const QSignalBlocker quiet(field);
            field->setValue(m_store.filter(field->name()));
        }
    });
}

void ListFilters::bind(FormField *field)
{
    connect(field, &FormField::valueChanged, this,
            [this, field](const QVariant &value) { m_store.setFilter(field->name(), value); });
    // Goes before the trailing stretch, which must stay last to keep the fields together at the
    // start of the row.
    m_row->insertWidget(m_row->count() - 1, field);
    m_fields.append(field);
    // The width must be remembered before it is cleared: a select records 170, shrinks to 0 on a
    // phone and gets 170 back later. A minimum set after binding is lost at the next change of
    // viewport.
    field->setProperty("wideMinimum", field->minimumWidth());
    if (m_small)
        field->setMinimumWidth(0);
}

ListFilters &ListFilters::addSelect(const QString &name, const QString &label, const SelectOptions &options)
{
    auto *select = new FormSelect(name, this);
    select->setLabel(label);
    select->setPlaceholder(label);
    select->setOptions(options);
    // Has to come before bind, which records this width.
    select->setMinimumWidth(170);
    bind(select);
    return *this;
}

ListFilters &ListFilters::addField(FormField *field)
{
    // Takes ownership: the field is deleted with the row.
    field->setParent(this);
    bind(field);
    return *this;
}

ListFilters &ListFilters::addActiveState()
{
    return addSelect(QStringLiteral("is_active"), t("Is Active"), {{1, t("Active"), {}, {}}, {0, t("Not Active"), {}, {}}});
}

ListFilters &ListFilters::addDateRange(const QString &name)
{
    auto *period = new FormDateRange(name, this);
    period->setLabel(t("Date Range"));
    bind(period);
    return *this;
}

FormField *ListFilters::field(const QString &name) const
{
    for (FormField *field : m_fields)
        if (field->name() == name)
            return field;
    return nullptr;
}
