#pragma once

#include <QCache>
#include <QPixmap>
#include <QStyledItemDelegate>

class ProductTileModel;

// Paints one product tile: picture (or an icon by kind), name, variants/items/SKU line,
// offer mark, price (struck list price under an offer), stock tag and the cart badge with
// its "Remove one" button.
class ProductTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ProductTileDelegate(ProductTileModel &model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    void setTileSize(const QSize &size) { m_size = size; }
    // The "Remove one" button of a tile at `rect` (mirrored in right-to-left).
    static QRect removeButtonRect(const QRect &rect, Qt::LayoutDirection direction);
    // The offer mark of a tile at `rect`, on the reading-start corner of its picture band.
    static QRectF offerMarkRect(const QRect &rect, Qt::LayoutDirection direction);
    // The offer mark's tooltip: what the offer is.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    QPixmap picture(qint64 id, const QString &image, int side) const;

    ProductTileModel &m_model;
    QSize m_size{180, 190};
    mutable QCache<qint64, QPixmap> m_pictures{400};
};
