#pragma once

#include <QStyledItemDelegate>

// The "Last Location" cell: a link line with a map marker and the coordinates, always left
// to right, and under it the source and how long ago, muted. The cell's text carries the two
// lines apart by a line break; a text of one line ("Not located yet") is drawn plainly.
class LocationCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The two lines of a cell's text, without direction marks.
    static QStringList linesOf(const QModelIndex &index);
};
