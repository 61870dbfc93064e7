#pragma once

#include "app/shell/ui/FormField.h"

#include <QVariantList>

class QLabel;
class QLineEdit;
class QVBoxLayout;

// The value rows of a variation attribute: one text field with a delete button per value and
// "Add Value". Its value is the list {id or none, value, is_active}. Without a stored value
// (a new attribute, or one without values) it starts with one empty row.
class AttributeValuesField : public FormField
{
    Q_OBJECT

public:
    explicit AttributeValuesField(const QString &name, qint64 attributeId = 0, QWidget *parent = nullptr);

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    bool isEmptyValue() const override;

    QList<QLineEdit *> editors() const;
    void addRow(const QVariantMap &value = {});

private:
    void refreshHint();

    qint64 m_attributeId;
    QWidget *m_rowsHost;
    QVBoxLayout *m_rows;
    QLabel *m_hint;
};
