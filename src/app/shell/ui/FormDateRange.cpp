/*
 * Wraps a DateRangeField as a form field: value and setValue pass straight through, and its change
 * signal goes out as valueChanged and then edited.
 */
#include "app/shell/ui/FormDateRange.h"

#include "app/shell/ui/DateRangeField.h"

FormDateRange::FormDateRange(const QString &name, QWidget *parent) : FormField(name, parent), m_range(new DateRangeField)
{
    setEditor(m_range);
    connect(m_range, &DateRangeField::valueChanged, this, [this](const QVariant &value) {
        emit valueChanged(value);
        emit edited();
    });
}

QVariant FormDateRange::value() const
{
    return m_range->value();
}

void FormDateRange::setValue(const QVariant &value)
{
    m_range->setValue(value);
}
