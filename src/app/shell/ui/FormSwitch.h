#pragma once

#include "app/shell/ui/FormField.h"

class ToggleSwitch;
class QLabel;

// An on/off field stored as 1 or 0 (is_active and the allow_* switches).
class FormSwitch : public FormField
{
    Q_OBJECT

public:
    explicit FormSwitch(const QString &name, QWidget *parent = nullptr);

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    bool isEmptyValue() const override { return false; }
    ToggleSwitch *toggle() const { return m_switch; }

private:
    ToggleSwitch *m_switch;
    QLabel *m_state;
};
