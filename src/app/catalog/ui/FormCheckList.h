#pragma once

#include "app/shell/ui/FormField.h"
#include "app/shell/ui/SelectOption.h"

class QListWidget;

// A multi-select field as a compact list of check boxes. Its value is the list of the
// checked options' values, in the order they were checked.
class FormCheckList : public FormField
{
    Q_OBJECT

public:
    explicit FormCheckList(const QString &name, QWidget *parent = nullptr);

    void setOptions(const SelectOptions &options);
    QVariant value() const override { return m_checked; }
    void setValue(const QVariant &value) override;
    bool isEmptyValue() const override { return m_checked.isEmpty(); }
    // Checks one more option (an entry just created) without unchecking the others.
    void check(const QVariant &value);
    QListWidget *list() const { return m_list; }

private:
    void sync();

    QListWidget *m_list;
    QVariantList m_checked;
    bool m_updating = false;
};
