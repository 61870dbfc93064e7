#pragma once

#include "app/shell/ui/SelectOption.h"

#include <QWidget>

class FormField;
class ListStore;
class QHBoxLayout;

// The filters row of a list page: clearable choices (and a date range) bound to the store's
// filters of the same names. A reset of the store's filters empties the fields too.
//
//   auto *filters = new ListFilterBar(store);
//   filters->addActive();
//   filters->addSelect("value_type", t("Value Type"), {{"weight", t("weight")}, ...});
//   table()->setFiltersWidget(filters);
class ListFilterBar : public QWidget
{
    Q_OBJECT
public:
    explicit ListFilterBar(ListStore *store, QWidget *parent = nullptr);

    // "Active" / "Not Active" on is_active.
    FormField *addActive();
    FormField *addSelect(const QString &name, const QString &label, const SelectOptions &options);
    FormField *addDateRange(const QString &name = QStringLiteral("date_range"));
    FormField *field(const QString &name) const;

private:
    void bind(FormField *field);

    ListStore *m_store;
    QHBoxLayout *m_row;
    QList<FormField *> m_fields;
};
