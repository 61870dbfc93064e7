#include "app/contacts/ui/StatementCellDelegate.h"

#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/UiTheme.h"

#include <QPainter>

namespace {

bool isOpeningRow(const QModelIndex &index)
{
    const auto *model = qobject_cast<const DataTableModel *>(index.model());
    return model && index.row() < model->rowCount() && model->row(index.row()).toInt("opening") == 1;
}

} // namespace

void StatementCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.row() % 2 == 1)
        painter->fillRect(option.rect, UiTheme::colors().hover);
    QStyledItemDelegate::paint(painter, option, index);
}

void StatementCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() >= 3)
        option->displayAlignment = Qt::AlignVCenter | Qt::AlignTrailing;
    if (index.column() == 5 || isOpeningRow(index))
        option->font.setBold(true);
}
