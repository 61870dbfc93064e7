/*
 * Shows a translated tag as a pill styled through a style sheet, and owns the severity-to-colour
 * mapping that the table delegate also uses.
 */
#include "app/whatsapp/ui/WhatsappTagLabel.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/UiTheme.h"

WhatsappTagLabel::WhatsappTagLabel(QWidget *parent) : QLabel(parent)
{
    // The selector in setTag matches this object name; change both together or the styling is
    // lost.
    setObjectName(QStringLiteral("whatsappTag"));
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QColor WhatsappTagLabel::tone(const QString &severity)
{
    const UiColors &colors = UiTheme::colors();
    if (severity == QLatin1String("success"))
        return colors.success;
    if (severity == QLatin1String("info"))
        return colors.info;
    if (severity == QLatin1String("warn"))
        return colors.warn;
    if (severity == QLatin1String("danger"))
        return colors.danger;
    // Unknown or empty severities fall back to the muted colour.
    return colors.muted;
}

void WhatsappTagLabel::setTag(const WhatsappTag &tag)
{
    m_severity = tag.severity;
    setText(t(tag.key));
    // Theme colours are read once per call, so a theme change shows only after setTag runs again.
    const UiColors &colors = UiTheme::colors();
    const QColor base = tone(tag.severity);
    const QColor ink = colors.dark ? base.lighter(130) : base.darker(125);
    setStyleSheet(QStringLiteral("QLabel#whatsappTag { background: %1; color: %2; border-radius: 11px; padding: 3px 12px; "
                                 "font-weight: 700; font-size: 12px; }")
                      .arg(UiTheme::soft(base, colors.dark ? 0.28 : 0.16).name(), ink.name()));
}
