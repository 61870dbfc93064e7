#pragma once

#include <QStyledItemDelegate>

// Report cells of numbers at the reading end, on one line.
class ReportCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
