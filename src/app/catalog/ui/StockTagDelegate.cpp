#include "app/catalog/ui/StockTagDelegate.h"

#include "app/catalog/ui/StockMovementTexts.h"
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
    font.setPointSizeF(font.pointSizeF() * 0.9);
    return font;
}

} // namespace

void StockTagDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);

    const auto *model = qobject_cast<const DataTableModel *>(index.model());
    const QString type = model ? model->row(index.row()).text(QStringLiteral("type")) : QString();
    const QColor tone = StockMovementTexts::toneOf(type);
    const UiColors &colors = UiTheme::colors();
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFont font = tagFont(option.font);
    const QFontMetrics metrics(font);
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
    // Quantities read left to right ("+ 5 kg") in both directions: a sign and a number alone
    // carry no direction of their own.
    QTextOption leftToRight(Qt::AlignCenter);
    leftToRight.setTextDirection(Qt::LeftToRight);
    painter->drawText(tag, metrics.elidedText(text, Qt::ElideRight, int(tag.width()) - 8), leftToRight);
    painter->restore();
}

QSize StockTagDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics metrics(tagFont(option.font));
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(qMax(size.width(), metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 32));
    return size;
}
