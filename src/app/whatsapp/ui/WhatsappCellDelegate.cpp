/*
 * Draws an item's background, selection and focus through the application style with the text
 * blanked, and hands back the text for custom drawing.
 */
#include "app/whatsapp/ui/WhatsappCellDelegate.h"

#include <QApplication>

QString WhatsappCellDelegate::paintEmptyCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    cell.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    return text;
}
