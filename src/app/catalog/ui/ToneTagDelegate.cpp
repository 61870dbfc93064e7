/*
 * Paints a table cell as a rounded tag, coloured by a function that maps the cell's row to a tone.
 * paint() lets the style draw the empty cell first, then puts the tag and its text on top.
 * sizeHint() uses the same reduced font, so the measured and painted widths agree.
 */
#include "app/catalog/ui/ToneTagDelegate.h"

#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/UiTheme.h"

#include <QApplication>
#include <QPainter>
#include <QTextOption>

namespace {

QFont tagFont(const QFont &base)
{
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    // Style sheets size fonts in pixels, which leaves the point size unset (-1).
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * 0.9)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.9);
    return font;
}

} // namespace

// toneOf must hold a callable, as paint() calls it for each cell without testing it.
ToneTagDelegate::ToneTagDelegate(ToneOf toneOf, bool leftToRight, QObject *parent)
    : QStyledItemDelegate(parent), m_toneOf(std::move(toneOf)), m_leftToRight(leftToRight)
{
}

void ToneTagDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // The text is removed so that the style draws just the background and selection, not a second
    // copy of the label under the tag.
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);

    const auto *model = qobject_cast<const DataTableModel *>(index.model());
    // With another kind of model, such as a proxy, the tone function gets an empty row.
    const QColor tone = m_toneOf(model ? model->row(index.row()) : SqlRow());
    const UiColors &colors = UiTheme::colors();
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFont font = tagFont(option.font);
    const QFontMetrics metrics(font);
    // Adds 20 pixels of padding but keeps 6 free at each side of the cell: in a 100-pixel cell, a
    // 60-pixel text gives 80, and a 90-pixel text is capped at 88.
    const int width = qMin(metrics.horizontalAdvance(text) + 20, option.rect.width() - 12);
    const int height = metrics.height() + 6;
    const bool rtl = option.direction == Qt::RightToLeft;
    const int x = rtl ? option.rect.right() - 6 - width : option.rect.left() + 6;
    const QRectF tag(x, option.rect.top() + (option.rect.height() - height) / 2.0, width, height);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(UiTheme::soft(tone, colors.dark ? 0.28 : 0.16));
    painter->drawRoundedRect(tag, 6, 6);
    painter->setFont(font);
    painter->setPen(colors.dark ? tone.lighter(130) : tone.darker(125));
    // Signed quantities read left to right ("+ 5 kg") in both directions: a sign and a number
    // alone carry no direction of their own.
    QTextOption textOption(Qt::AlignCenter);
    textOption.setTextDirection(m_leftToRight || !text.isRightToLeft() ? Qt::LeftToRight : Qt::RightToLeft);
    painter->drawText(tag, metrics.elidedText(text, Qt::ElideRight, int(tag.width()) - 8), textOption);
    painter->restore();
}

QSize ToneTagDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics metrics(tagFont(option.font));
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // 32 is the 20 of padding plus the 12 of side margins in paint(), so a column of this width
    // shows the text uncut.
    size.setWidth(qMax(size.width(), metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 32));
    return size;
}
