#include "app/admin/ui/ShortcutScopeTag.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QPainter>

namespace {
constexpr int kIcon = 12;
}

ShortcutScopeTag::ShortcutScopeTag(const QString &scope, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shortcutScopeTag"));
    const bool global = scope == QLatin1String("global");
    m_text = global ? t("Everywhere") : t("POS");
    m_icon = global ? QStringLiteral("globe") : QStringLiteral("desktop");
    m_tone = global ? QColor(0x3b, 0x82, 0xf6) : QColor(0x71, 0x71, 0x7a);
    QFont small = font();
    small.setPixelSize(11);
    small.setWeight(QFont::DemiBold);
    setFont(small);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ShortcutScopeTag::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text) + kIcon + 22, fontMetrics().height() + 6};
}

void ShortcutScopeTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(UiTheme::soft(m_tone, 0.16));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect icon(rtl ? width() - 8 - kIcon : 8, (height() - kIcon) / 2, kIcon, kIcon);
    painter.drawPixmap(icon, KitIcons::pixmap(m_icon, m_tone, kIcon, devicePixelRatioF()));
    painter.setPen(m_tone);
    const QRect label = rtl ? rect().adjusted(6, 0, -(kIcon + 12), 0) : rect().adjusted(kIcon + 12, 0, -6, 0);
    painter.drawText(label, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), m_text);
}
