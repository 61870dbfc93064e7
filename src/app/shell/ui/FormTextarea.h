#pragma once

#include "app/shell/ui/FormField.h"

class QLabel;
class QPlainTextEdit;

// Three rows that grow with the text; with a maximum length, a "length/maximum" counter
// at the end of the line under it.
class FormTextarea : public FormField
{
    Q_OBJECT

public:
    explicit FormTextarea(const QString &name, int maxLength = 0, int rows = 3, QWidget *parent = nullptr);

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    QPlainTextEdit *textEdit() const { return m_edit; }

private:
    void update();

    QPlainTextEdit *m_edit;
    QLabel *m_counter = nullptr;
    int m_maxLength;
    int m_rows;
};
