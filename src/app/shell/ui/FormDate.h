#pragma once

#include "app/shell/ui/FormField.h"

class QDateEdit;

// One day, stored as "yyyy-MM-dd" text; null when the field is cleared.
class FormDate : public FormField
{
    Q_OBJECT

public:
    explicit FormDate(const QString &name, QWidget *parent = nullptr);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    QDateEdit *dateEdit() const { return m_edit; }

private:
    QDateEdit *m_edit;
};
