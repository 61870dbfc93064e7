#include "app/shell/ui/PerBranchBadge.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QPainter>

namespace {
constexpr int kIcon = 12;
}

PerBranchBadge::PerBranchBadge(bool branchesOn, QWidget *parent) : QWidget(parent), m_text(t("Per branch"))
{
    setObjectName(QStringLiteral("perBranchBadge"));
    setToolTip(t("This setting is configured per branch"));
    QFont small = font();
    small.setPixelSize(11);
    small.setWeight(QFont::DemiBold);
    setFont(small);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setVisible(branchesOn);
}

QSize PerBranchBadge::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text) + kIcon + 24, fontMetrics().height() + 6};
}

void PerBranchBadge::paintEvent(QPaintEvent *)
{
    const QColor tone = UiTheme::colors().primary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(UiTheme::soft(tone, 0.14));
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect icon(rtl ? width() - 9 - kIcon : 9, (height() - kIcon) / 2, kIcon, kIcon);
    painter.drawPixmap(icon, KitIcons::pixmap(QStringLiteral("building"), tone, kIcon, devicePixelRatioF()));
    painter.setPen(tone);
    const QRect label = rtl ? rect().adjusted(8, 0, -(kIcon + 13), 0) : rect().adjusted(kIcon + 13, 0, -8, 0);
    painter.drawText(label, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), m_text);
}
