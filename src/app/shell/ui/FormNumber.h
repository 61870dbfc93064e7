#pragma once

#include "app/shell/ui/FormInput.h"

class FigureValidator;
class QLabel;

// A number typed as text: digits, one decimal point and a leading minus when negatives are
// allowed, never beyond the money bound of the figure rule (setMaximum for another, such as
// the quantity bound). The value is a double, or null while the field is empty. An optional suffix (" %")
// stands inside the field after the number.
class FormNumber : public FormInput
{
    Q_OBJECT

public:
    explicit FormNumber(const QString &name, int decimals = 2, bool allowNegative = false, QWidget *parent = nullptr);

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    // The largest magnitude the field takes; FigureRule::MoneyLimit unless told.
    void setMaximum(double maximum);
    double maximum() const;
    // Empty removes it.
    void setSuffix(const QString &suffix);
    QString suffix() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeSuffix();

    QLabel *m_suffix = nullptr;
    FigureValidator *m_validator = nullptr;
};
