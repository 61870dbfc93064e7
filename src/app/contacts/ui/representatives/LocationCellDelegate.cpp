#include "app/contacts/ui/representatives/LocationCellDelegate.h"

#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/MenuIcons.h"

#include <QApplication>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace {

constexpr int kPad = 10;
constexpr int kIcon = 14;
constexpr int kLine = 20;

} // namespace

QStringList LocationCellDelegate::linesOf(const QModelIndex &index)
{
    QString text = index.data(Qt::DisplayRole).toString();
    text.remove(QChar(0x200E));
    text.remove(QChar(0x200F));
    return text.split(QLatin1Char('\n'));
}

void LocationCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QStringList lines = linesOf(index);
    if (lines.size() < 2) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const UiColors &colors = UiTheme::colors();
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect area = option.rect.adjusted(kPad, 0, -kPad, 0);
    // Two lines of 20 px in the middle of the row.
    const int top = area.top() + std::max(0, (area.height() - 2 * kLine) / 2);
    painter->save();
    // The marker at the start of the line, then the coordinates, which read left to right in
    // either language (a right-to-left run would swap the two numbers around the comma).
    const QRect icon(rtl ? area.right() - kIcon + 1 : area.left(), top + (kLine - kIcon) / 2, kIcon, kIcon);
    painter->drawPixmap(icon, MenuIcons::pixmap(QStringLiteral("map-marker"), colors.primary, kIcon, painter->device()->devicePixelRatioF()));
    const QRect first(rtl ? area.left() : icon.right() + 5, top, area.width() - kIcon - 5, kLine);
    QTextOption coordinates(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    coordinates.setTextDirection(Qt::LeftToRight);
    coordinates.setWrapMode(QTextOption::NoWrap);
    QFont font = option.font;
    font.setPixelSize(13);
    painter->setFont(font);
    painter->setPen(colors.primary);
    painter->drawText(first, lines.at(0), coordinates);
    // The source and the time in the page's own direction.
    QTextOption detail(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    detail.setTextDirection(option.direction);
    detail.setWrapMode(QTextOption::NoWrap);
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(colors.muted);
    painter->drawText(QRect(area.left(), top + kLine, area.width(), kLine), lines.at(1), detail);
    painter->restore();
}

QSize LocationCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QStringList lines = linesOf(index);
    if (lines.size() < 2)
        return QStyledItemDelegate::sizeHint(option, index);
    QFont font = option.font;
    font.setPixelSize(13);
    const int first = kIcon + 5 + QFontMetrics(font).horizontalAdvance(lines.at(0));
    font.setPixelSize(12);
    const int second = QFontMetrics(font).horizontalAdvance(lines.at(1));
    return {std::max(first, second) + 2 * kPad, 2 * kLine + 8};
}
