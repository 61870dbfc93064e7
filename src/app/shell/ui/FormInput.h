#pragma once

#include "app/shell/ui/FormField.h"

class QLineEdit;
class QAction;

// One-line text field; with scan on, a camera button inside the field reads a code into it
// and sends `scanned` with the code.
class FormInput : public FormField
{
    Q_OBJECT

public:
    explicit FormInput(const QString &name, QWidget *parent = nullptr);

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    void setScan(bool scan);
    void setPlaceholder(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }

signals:
    void scanned(const QString &code);

protected:
    QLineEdit *m_edit;

private:
    QAction *m_scanAction = nullptr;
};
