/*
 * Overrides the base style option's alignment and wrapping, so report cells stay on one
 * trailing-aligned line.
 */
#include "app/reports/ui/ReportCellDelegate.h"

void ReportCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignVCenter | Qt::AlignTrailing;
    option->features &= ~QStyleOptionViewItem::WrapText;
}
