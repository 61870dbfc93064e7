/*
 * Draws a table cell in two layers: the style paints the ordinary item without its text, then the
 * text is drawn again inside a rounded, tinted box. Colour and icon come from the m_tagOf
 * callback, asked by row on each paint and size request, and pixmaps come from m_icons. sizeHint()
 * reserves room for the extras that paint() adds, so the two must change together.
 */
#include "app/shell/ui/OfferTagDelegate.h"

#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int kIcon = 14;
constexpr int kPadding = 10;
} // namespace

// `tagOf` must hold a callable, because paint() and sizeHint() call it unchecked. An empty `icons`
// is replaced, so m_icons can be called without a test.
OfferTagDelegate::OfferTagDelegate(TagOf tagOf, QObject *parent, IconSet icons)
    : QStyledItemDelegate(parent), m_tagOf(std::move(tagOf)), m_icons(icons ? std::move(icons) : IconSet(&KitIcons::pixmap))
{
}

// A name not matched here, "secondary" among them, gets the muted colour.
QColor OfferTagDelegate::tone(const QString &severity)
{
    const UiColors &colors = UiTheme::colors();
    if (severity == QLatin1String("info"))
        return colors.info;
    if (severity == QLatin1String("success"))
        return colors.success;
    if (severity == QLatin1String("warn"))
        return colors.warn;
    if (severity == QLatin1String("danger"))
        return colors.danger;
    if (severity == QLatin1String("contrast"))
        return colors.text;
    return colors.muted;
}

void OfferTagDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    const QString text = base.text;
    // With the text removed, the style still draws the cell's background and selection, and the
    // words do not appear twice.
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
    if (text.isEmpty())
        return;

    const Tag tag = m_tagOf(index.row());
    const UiColors &colors = UiTheme::colors();
    QFont font = option.font;
    font.setWeight(QFont::DemiBold);
    // The style sheet may give the font in pixels, when pointSizeF() is -1.
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * 0.9)));
    else
        font.setPointSizeF(font.pointSizeF() * 0.9);
    // Measured on the device painted on: its resolution may differ from the screen's.
    const QFontMetrics metrics(font, painter->device());
    const int iconSpace = tag.icon.isEmpty() ? 0 : kIcon + 6;
    // A 60 px text with an icon asks for 60 + 20 + 20 + 4 = 104. In a 90 px cell the box is cut to
    // 82, which leaves 42 for the text, and it is elided.
    const int width = qMin(option.rect.width() - 8, metrics.horizontalAdvance(text) + 2 * kPadding + iconSpace + 4);
    const int height = metrics.height() + 6;
    const bool rtl = option.direction == Qt::RightToLeft;
    const int x = rtl ? option.rect.right() - 6 - width : option.rect.left() + 6;
    const QRect box(x, option.rect.top() + (option.rect.height() - height) / 2, width, height);
    // The ink moves away from the background: brighter on a dark theme, darker on a light one.
    const QColor ink = colors.dark ? tag.tone.lighter(130) : tag.tone.darker(125);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(UiTheme::soft(tag.tone, colors.dark ? 0.28 : 0.16));
    painter->drawRoundedRect(QRectF(box), 6, 6);
    QRect textBox = box.adjusted(kPadding, 0, -kPadding, 0);
    if (!tag.icon.isEmpty()) {
        const int iconX = rtl ? textBox.right() - kIcon : textBox.left();
        const QPixmap pixmap = m_icons(tag.icon, ink, kIcon, painter->device()->devicePixelRatioF());
        painter->drawPixmap(iconX, box.top() + (box.height() - kIcon) / 2, pixmap);
        // The icon's space is taken from the side where it was drawn, so the text is centred in
        // what remains.
        textBox = rtl ? textBox.adjusted(0, 0, -iconSpace, 0) : textBox.adjusted(iconSpace, 0, 0, 0);
    }
    painter->setFont(font);
    painter->setPen(ink);
    painter->drawText(textBox, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, textBox.width()));
    painter->restore();
}

QSize OfferTagDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const Tag tag = m_tagOf(index.row());
    // Adds 32 px to the base width, or 52 with an icon. The base measures the text at full font
    // size, while paint() uses nine tenths of it.
    size.rwidth() += 2 * kPadding + 12 + (tag.icon.isEmpty() ? 0 : kIcon + 6);
    return size;
}
