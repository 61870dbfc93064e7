/*
 * Paints a push button as a text field: the style draws only the bevel, and paintEvent places the
 * icons and the text itself. The setters store a string and ask for a repaint, so all layout is
 * worked out at paint time, mirrored by hand for right-to-left.
 */
#include "app/shell/ui/FieldButton.h"

#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QStyleOptionButton>
#include <QStylePainter>

FieldButton::FieldButton(QWidget *parent) : QPushButton(parent)
{
    setProperty("fieldButton", true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FieldButton::setPlaceholderText(const QString &text)
{
    m_placeholder = text;
    update();
}

void FieldButton::setValueText(const QString &text)
{
    m_text = text;
    setToolTip(text);
    update();
}

QSize FieldButton::sizeHint() const
{
    // At least 40 high, or the font height plus 20: a 24 px font gives 44.
    return {200, qMax(40, fontMetrics().height() + 20)};
}

void FieldButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are drawn below, so the style gets neither.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int iconSize = 14;
    const QRect inner = rect().adjusted(14, 0, -14, 0);
    // With a width of 200, `inner` runs from 14 to 185, so the left-to-right icon starts at 171.
    const QRect iconRect(rtl ? inner.left() : inner.right() - iconSize, (height() - iconSize) / 2, iconSize, iconSize);
    painter.drawPixmap(iconRect, KitIcons::pixmap(m_icon, UiTheme::colors().muted, iconSize, devicePixelRatioF()));

    // The end icon costs the text 14 + 8 = 22 px; a start icon takes the same from the other side.
    QRect textRect = rtl ? inner.adjusted(iconSize + 8, 0, 0, 0) : inner.adjusted(0, 0, -(iconSize + 8), 0);
    if (!m_startIcon.isEmpty()) {
        const QRect startRect(rtl ? inner.right() - iconSize : inner.left(), (height() - iconSize) / 2, iconSize, iconSize);
        painter.drawPixmap(startRect, KitIcons::pixmap(m_startIcon, UiTheme::colors().muted, iconSize, devicePixelRatioF()));
        textRect = rtl ? textRect.adjusted(0, 0, -(iconSize + 8), 0) : textRect.adjusted(iconSize + 8, 0, 0, 0);
    }
    const bool empty = m_text.isEmpty();
    painter.setPen(empty ? UiTheme::colors().muted : UiTheme::colors().text);
    const QString shown = fontMetrics().elidedText(empty ? m_placeholder : m_text, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
}
