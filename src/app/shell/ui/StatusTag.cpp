/*
 * Colours a label as a rounded tag, with a pale background and a stronger text both made from one
 * tone.
 */
#include "app/shell/ui/StatusTag.h"

#include "app/shell/ui/UiTheme.h"

StatusTag::StatusTag(const QString &text, const QColor &tone, QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("statusTag"));
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Only the constructor replaces an invalid tone with the muted colour; setTag uses what it is
    // given.
    setTag(text, tone.isValid() ? tone : UiTheme::colors().muted);
}

void StatusTag::setTag(const QString &text, const QColor &tone)
{
    setText(text);
    // QColor::darker with a factor under 100 lightens, so 70 brightens the text for the dark theme
    // while 120 darkens it for the light one.
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 2px 10px;"
                                 " font-weight: 600; }")
                      .arg(UiTheme::soft(tone, 0.16).name(), tone.darker(UiTheme::colors().dark ? 70 : 120).name()));
}

QColor StatusTag::toneOf(const QString &severity)
{
    const UiColors &colors = UiTheme::colors();
    if (severity == QLatin1String("success"))
        return colors.success;
    if (severity == QLatin1String("danger"))
        return colors.danger;
    if (severity == QLatin1String("warn"))
        return colors.warn;
    if (severity == QLatin1String("info"))
        return colors.info;
    // An unknown or empty severity gets the muted colour.
    return colors.muted;
}
