#pragma once

#include "app/shell/ui/DataTableDelegate.h"

#include <QHash>
#include <QPixmap>

class SqlRow;

// The products list's name cell: a 36 px thumbnail of the product's image (or an image icon
// when it has none) at the leading edge, then the name's split button. Thumbnails are decoded
// once per product and image, not on every paint.
class ProductNameDelegate : public DataTableDelegate
{
    Q_OBJECT

public:
    static constexpr int ThumbSize = 36;

    using DataTableDelegate::DataTableDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The row's image scaled and cropped to a square of `size` device pixels; a null pixmap
    // when the row has no readable image.
    static QPixmap thumbnail(const QString &imageDataUrl, int size);

private:
    QPixmap cachedThumbnail(const SqlRow &row, qreal ratio) const;

    mutable QHash<QString, QPixmap> m_thumbs;
};
