#pragma once

#include "app/shell/ui/SelectOption.h"

#include <QWidget>

class FormField;
class ListStore;
class QHBoxLayout;

// The filter row of a list page: clearable selects and a date range, each bound to the
// store's filter of its name; a reset of the store's filters (on mount) empties them.
class ListFilters : public QWidget
{
    Q_OBJECT

public:
    explicit ListFilters(ListStore &store, QWidget *parent = nullptr);

    ListFilters &addSelect(const QString &name, const QString &label, const SelectOptions &options);
    // "Active" = 1 and "Not Active" = 0 on is_active.
    ListFilters &addActiveState();
    ListFilters &addDateRange(const QString &name = QStringLiteral("date_range"));
    // Any other field (a contact picker), bound to the filter of its name.
    ListFilters &addField(FormField *field);
    FormField *field(const QString &name) const;

private:
    void bind(FormField *field);

    ListStore &m_store;
    QHBoxLayout *m_row;
    QList<FormField *> m_fields;
    bool m_small = false;
};
