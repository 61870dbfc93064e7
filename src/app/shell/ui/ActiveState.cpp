/*
 * Shows a value as a coloured tag, with text, colours and the "active" property all set from the
 * one test in isActive().
 */
#include "app/shell/ui/ActiveState.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/UiTheme.h"

ActiveState::ActiveState(const QVariant &value, QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("activeState"));
    setAlignment(Qt::AlignCenter);
    setValue(value);
}

bool ActiveState::isActive(const QVariant &value)
{
    bool ok = false;
    // The value is compared as text turned into a number, so 1, " 1 " and "1.0" are active, while
    // 2, an empty value and a boolean true, which becomes "true", are not.
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && number == 1.0;
}

QString ActiveState::label(const QVariant &value)
{
    return isActive(value) ? t("Active") : t("Not Active");
}

void ActiveState::setValue(const QVariant &value)
{
    const bool active = isActive(value);
    const QColor tone = active ? UiTheme::colors().success : UiTheme::colors().danger;
    QLabel::setText(label(value));
    // darker() with a factor below 100 lightens, so 70 gives brighter text in dark mode.
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 2px 10px;"
                                 " font-weight: 600; }")
                      .arg(UiTheme::soft(tone, 0.16).name(), tone.darker(UiTheme::colors().dark ? 70 : 120).name()));
    setProperty("active", active);
}
