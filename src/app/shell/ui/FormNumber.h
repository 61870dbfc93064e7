#pragma once

#include "app/shell/ui/FormInput.h"

// A number typed as text: digits, one decimal point and a leading minus when negatives are
// allowed. The value is a double, or null while the field is empty.
class FormNumber : public FormInput
{
    Q_OBJECT

public:
    explicit FormNumber(const QString &name, int decimals = 2, bool allowNegative = false, QWidget *parent = nullptr);

    QVariant value() const override;
    void setValue(const QVariant &value) override;
};
