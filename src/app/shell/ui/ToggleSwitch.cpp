/*
 * Paints a checkable button as a pill-shaped track with a white round knob. The checked state and
 * the click handling come from QAbstractButton; paintEvent() only reads them, together with the
 * colours UiTheme holds at that moment.
 */
#include "app/shell/ui/ToggleSwitch.h"

#include "app/shell/ui/UiTheme.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The size is fixed, so paintEvent() works with a 44 x 24 box.
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const UiColors &colors = UiTheme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? colors.primary : (colors.dark ? QColor(0x52, 0x52, 0x5b) : QColor(0xd4, 0xd4, 0xd8)));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    if (hasFocus()) {
        painter.setPen(QPen(isChecked() ? colors.primary.darker(140) : colors.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), track.height() / 2 - 1, track.height() / 2 - 1);
        painter.setPen(Qt::NoPen);
    }
    // Leaves 3 pixels around the knob: the track is 42 x 22, the knob 16 wide, and left to right x
    // goes from 4 (off) to 24 (on).
    const qreal knob = track.height() - 6;
    // The knob sits at the end side when on, following the reading direction.
    const bool atEnd = isChecked() != (layoutDirection() == Qt::RightToLeft);
    const qreal x = atEnd ? track.right() - 3 - knob : track.left() + 3;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
}
