/*
 * An on/off field whose state lives in the switch itself: toggled updates the text beside it and
 * announces the value, while clicked alone is passed on as edited.
 */
#include "app/shell/ui/FormSwitch.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>

FormSwitch::FormSwitch(const QString &name, QWidget *parent) : FormField(name, parent), m_switch(new ToggleSwitch)
{
    m_switch->setObjectName(QStringLiteral("switch_") + name);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(10);
    m_state = new QLabel;
    m_state->setObjectName(QStringLiteral("switchState"));
    layout->addWidget(m_switch);
    layout->addWidget(m_state);
    layout->addStretch();
    setEditor(row);
    setFocusProxy(m_switch);
    auto refresh = [this] { m_state->setText(m_switch->isChecked() ? t("Active") : t("Not Active")); };
    connect(m_switch, &ToggleSwitch::toggled, this, [this, refresh] {
        refresh();
        emit valueChanged(value());
    });
    connect(m_switch, &ToggleSwitch::clicked, this, &FormField::edited);
    refresh();
}

QVariant FormSwitch::value() const
{
    return m_switch->isChecked() ? 1 : 0;
}

void FormSwitch::setValue(const QVariant &value)
{
    // Compares text, so 1, "1" and true (whose text is "true") switch it on; null, 0 and other
    // numbers such as 2 switch it off.
    m_switch->setChecked(value.toString() == QLatin1String("1") || value.toString() == QLatin1String("true"));
}
