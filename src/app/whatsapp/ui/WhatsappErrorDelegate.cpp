/*
 * Draws the error text over the empty cell, cut with an ellipsis to the width left inside the side
 * margins.
 */
#include "app/whatsapp/ui/WhatsappErrorDelegate.h"

#include "app/shell/ui/UiTheme.h"

#include <QPainter>
#include <QStyle>

void WhatsappErrorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = paintEmptyCell(painter, option, index);
    const UiColors &colors = UiTheme::colors();
    const QRect box = option.rect.adjusted(8, 0, -8, 0);
    painter->save();
    painter->setFont(option.font);
    // The dash is what WhatsappDeliveryLog puts in for an empty error. A different placeholder
    // there would be drawn in the danger colour.
    painter->setPen(text == QLatin1String("-") ? colors.muted : colors.danger);
    // Absolute, so the painter's own direction cannot mirror it a second time.
    const Qt::Alignment side = QStyle::visualAlignment(option.direction, Qt::AlignLeading) | Qt::AlignAbsolute;
    painter->drawText(box, int(side | Qt::AlignVCenter), option.fontMetrics.elidedText(text, Qt::ElideRight, box.width()));
    painter->restore();
}
