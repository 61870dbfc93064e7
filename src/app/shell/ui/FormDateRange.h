#pragma once

#include "app/shell/ui/FormField.h"

class DateRangeField;

// A labelled date range (list filters and report periods).
class FormDateRange : public FormField
{
    Q_OBJECT

public:
    explicit FormDateRange(const QString &name, QWidget *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    DateRangeField *range() const { return m_range; }

private:
    DateRangeField *m_range;
};
