/*
 * Paints a tag by hand: a rounded background, then the icon, then the text, mirrored for
 * right-to-left layouts. The size hint and the painting share the same constants and must change
 * together.
 */
#include "app/shell/ui/IconTag.h"

#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QPainter>

namespace {
constexpr int kIcon = 12;
constexpr int kPad = 8;
}

IconTag::IconTag(const QString &text, const QString &icon, const QColor &tone, bool pill, QWidget *parent)
    : QWidget(parent), m_text(text), m_icon(icon), m_tone(tone), m_pill(pill)
{
    QFont small = font();
    small.setPixelSize(11);
    small.setWeight(QFont::DemiBold);
    setFont(small);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize IconTag::sizeHint() const
{
    // For a text 40 wide this gives 40 + 12 + 24 = 76; painting uses 24 before the text and 8
    // after it, which leaves 44 for the text.
    return {fontMetrics().horizontalAdvance(m_text) + kIcon + 3 * kPad, fontMetrics().height() + 6};
}

void IconTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(UiTheme::soft(m_tone, 0.15));
    const qreal radius = m_pill ? height() / 2.0 : 6.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect icon(rtl ? width() - kPad - kIcon : kPad, (height() - kIcon) / 2, kIcon, kIcon);
    painter.drawPixmap(icon, KitIcons::pixmap(m_icon, m_tone, kIcon, devicePixelRatioF()));
    painter.setPen(m_tone);
    // AlignAbsolute stops Qt from mirroring the alignment a second time, since the side is already
    // chosen here.
    const QRect label = rtl ? rect().adjusted(kPad, 0, -(kIcon + kPad + 4), 0) : rect().adjusted(kIcon + kPad + 4, 0, -kPad, 0);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), m_text);
}
