#pragma once

#include "app/shell/ui/FormField.h"
#include "app/shell/ui/SelectOption.h"

class ChipFlow;
class FieldButton;
class SelectPopup;

// A multiple choice shown as chips: each chosen option is a chip with a remove button, and
// the field under them opens a searchable list of the options not yet chosen. The value is
// the list of chosen values (an empty list when none). Options can be held back (used
// elsewhere): they are not offered, but stay as chips when already chosen. A chosen value
// that no option has shows as "#" and the value.
class FormChipsSelect : public FormField
{
    Q_OBJECT
public:
    explicit FormChipsSelect(const QString &name, QWidget *parent = nullptr);

    void setOptions(const SelectOptions &options);
    void setHeldBack(const QVariantList &values);
    void setPlaceholder(const QString &text);

    QVariant value() const override { return m_values; }
    void setValue(const QVariant &value) override;
    bool isEmptyValue() const override { return m_values.isEmpty(); }

    // What the list offers now: the options neither chosen nor held back.
    SelectOptions offeredOptions() const;
    QString labelOf(const QVariant &value) const;
    void add(const QVariant &value);
    void remove(const QVariant &value);
    void showPopup();
    SelectPopup *popup() const { return m_popup; }
    ChipFlow *chips() const { return m_chips; }

private:
    void refresh();

    QVariantList m_values;
    QVariantList m_heldBack;
    SelectOptions m_options;
    ChipFlow *m_chips;
    FieldButton *m_button;
    SelectPopup *m_popup;
};
