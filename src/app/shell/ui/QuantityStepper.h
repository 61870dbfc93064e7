#pragma once

#include "app/rules/StepperRules.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

// Minus button, number field and plus button. Changes are sent only when the clamped
// value differs from the current one; while the field has the focus it edits a text that
// is committed on leaving the field or on Enter.
class QuantityStepper : public QWidget
{
    Q_OBJECT

public:
    explicit QuantityStepper(QWidget *parent = nullptr);

    void setRules(const StepperRules &rules);
    const StepperRules &rules() const { return m_rules; }
    double value() const { return m_value; }
    // Follows the model (a number or numeric text) without sending a change.
    void setValue(const QVariant &model);
    void setDisabled(bool disabled);

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *minusButton() const { return m_minus; }
    QToolButton *plusButton() const { return m_plus; }

signals:
    void valueChanged(double value);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commitValue(double value);
    void commitEdit();
    void refresh();

    StepperRules m_rules;
    double m_value = 0.0;
    bool m_editing = false;
    QToolButton *m_minus;
    QLineEdit *m_edit;
    QToolButton *m_plus;
};
