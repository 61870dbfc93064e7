/*
 * Paints a status cell as a pill whose fill and ink both come from one severity tone. The base
 * class supplies the cell's text, the stored callback turns the row into a severity, and
 * WhatsappTagLabel maps that to a colour, so table and label agree.
 */
#include "app/whatsapp/ui/WhatsappStatusDelegate.h"

#include "app/shell/ui/UiTheme.h"
#include "app/whatsapp/ui/WhatsappTagLabel.h"

#include <QPainter>

WhatsappStatusDelegate::WhatsappStatusDelegate(SeverityOf severityOf, QObject *parent)
    : WhatsappCellDelegate(parent), m_severityOf(std::move(severityOf))
{
}

void WhatsappStatusDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = paintEmptyCell(painter, option, index);
    if (text.isEmpty())
        return;

    const UiColors &colors = UiTheme::colors();
    const QColor tone = WhatsappTagLabel::tone(m_severityOf(index.row()));
    // Style sheets give fonts in pixels: scale whichever size the font carries.
    QFont font = option.font;
    font.setWeight(QFont::DemiBold);
    // A font sized in points reports a pixel size of -1, so just one branch applies; 13 px becomes
    // 12.
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(9, font.pixelSize() - 1));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.92);
    const QFontMetrics metrics(font, painter->device());
    const int padding = 10;
    // In a 100 px cell the pill stops at 92, and longer text is elided to 82.
    const int width = qMin(option.rect.width() - 8, metrics.horizontalAdvance(text) + 2 * padding);
    const int height = metrics.height() + 6;
    const bool rtl = option.direction == Qt::RightToLeft;
    const int x = rtl ? option.rect.right() - 6 - width : option.rect.left() + 6;
    const QRect tag(x, option.rect.top() + (option.rect.height() - height) / 2, width, height);

    // Restoring afterwards keeps this pen, brush and font from leaking into cells painted later.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(UiTheme::soft(tone, colors.dark ? 0.28 : 0.16));
    painter->drawRoundedRect(QRectF(tag), height / 2.0, height / 2.0);
    painter->setFont(font);
    painter->setPen(colors.dark ? tone.lighter(130) : tone.darker(125));
    painter->drawText(tag, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, tag.width() - padding));
    painter->restore();
}
