#pragma once

#include <QStyledItemDelegate>

// Paints the special cells of a DataTable: the name column as an outlined split button
// (name and a chevron) and the active column as a coloured tag.
class DataTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The button's rectangle inside a name cell (wider and taller with a picture), leaving
    // `reserved` pixels of the cell for its tag.
    static QRect buttonRect(const QStyleOptionViewItem &option, const QString &text, bool avatar = false, int reserved = 0);
};
