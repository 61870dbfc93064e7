/*
 * Paints the name cell as two parts, a square picture at the leading edge and the base delegate's
 * drawing in the rest. Painting looks up the row in the table model, takes its picture from a
 * cache and decodes the stored data URL only when the cache has no entry. The size hint reserves
 * the room that painting takes for the picture, so the two must change together.
 */
#include "app/catalog/ui/ProductNameDelegate.h"

#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {
// Space between picture and button in pixels; paint() takes 4 off it for the button's rectangle.
constexpr int kGap = 10;
// A page holds at most a hundred rows: more entries are old pages.
constexpr qsizetype kCacheLimit = 256;
}

QPixmap ProductNameDelegate::thumbnail(const QString &imageDataUrl, int size)
{
    // Only embedded images are decoded; a plain path or web address gives a null pixmap, and so
    // does a size of zero or less.
    if (!imageDataUrl.startsWith(QLatin1String("data:image/")) || size <= 0)
        return {};
    const qsizetype comma = imageDataUrl.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    QImage image;
    // The image format is detected from the decoded bytes, not from the type named in the URL.
    if (!image.loadFromData(QByteArray::fromBase64(imageDataUrl.mid(comma + 1).toLatin1())) || image.isNull())
        return {};
    // Cover the square, cut what overflows, like the image cells of the rest of the app.
    const QImage scaled = image.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Crops evenly on both sides: a 300 x 200 image at size 36 is scaled to 54 x 36 and loses 9
    // pixels left and right.
    return QPixmap::fromImage(scaled.copy((scaled.width() - size) / 2, (scaled.height() - size) / 2, size, size));
}

QPixmap ProductNameDelegate::cachedThumbnail(const SqlRow &row, qreal ratio) const
{
    const QString image = row.text(QStringLiteral("image"));
    if (image.isEmpty())
        return {};
    // Decoded in device pixels to stay sharp: 36 at a ratio of 1.5 gives 54. The size is part of
    // the key, so screens with different ratios get separate entries.
    const int size = qRound(ThumbSize * ratio);
    // The stamp changes with every save, so an edited image is decoded again.
    const QString key = row.text(QStringLiteral("id")) + QLatin1Char('@') + row.text(QStringLiteral("updated_at"))
                        + QLatin1Char('@') + QString::number(size) + QLatin1Char('@') + QString::number(image.size());
    const auto found = m_thumbs.constFind(key);
    if (found != m_thumbs.cend())
        return *found;
    // The whole cache is dropped at the limit instead of tracking which entries are old; visible
    // rows are decoded again as they are painted.
    if (m_thumbs.size() >= kCacheLimit)
        m_thumbs.clear();
    QPixmap pixmap = thumbnail(image, size);
    pixmap.setDevicePixelRatio(ratio);
    // A null pixmap is stored too, so an unreadable image is not decoded again on every paint.
    m_thumbs.insert(key, pixmap);
    return pixmap;
}

void ProductNameDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const DataTableModel *>(index.model());
    // The row can only be read from a DataTableModel; with any other model the cell is drawn
    // without a picture.
    if (!model) {
        DataTableDelegate::paint(painter, option, index);
        return;
    }
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect cell = option.rect;
    const QRect thumb(rtl ? cell.right() - 4 - ThumbSize : cell.left() + 4, cell.top() + (cell.height() - ThumbSize) / 2,
                      ThumbSize, ThumbSize);
    // The button goes beside the picture; the strip under the picture gets the cell's
    // background (hover, selection) like the rest, drawn once so it does not darken.
    QStyleOptionViewItem rest = option;
    QStyleOptionViewItem strip = option;
    // For a left-to-right cell starting at x = 0 the picture covers 4 to 39, the button part
    // starts at 45 and the strip covers 0 to 44. Right-to-left mirrors this, and the two parts
    // meet without overlapping.
    if (rtl) {
        rest.rect.setRight(thumb.left() - kGap + 4);
        strip.rect.setLeft(rest.rect.right() + 1);
    } else {
        rest.rect.setLeft(thumb.right() + kGap - 4);
        strip.rect.setRight(rest.rect.left() - 1);
    }
    // Fills in the index's text and icon as well, so both must be cleared afterwards or they would
    // be drawn under the picture.
    initStyleOption(&strip, index);
    strip.text.clear();
    strip.icon = {};
    if (const QWidget *widget = option.widget)
        widget->style()->drawControl(QStyle::CE_ItemViewItem, &strip, painter, widget);
    DataTableDelegate::paint(painter, rest, index);

    const UiColors &colors = UiTheme::colors();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap picture = cachedThumbnail(model->row(index.row()), ratio);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(thumb), 6, 6);
    if (!picture.isNull()) {
        // The clip rounds the picture's corners; it is lifted before the border is drawn, or the
        // outer half of the line would be cut off.
        painter->setClipPath(frame);
        painter->drawPixmap(thumb, picture);
        painter->setClipping(false);
        painter->setPen(QPen(colors.border, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(frame);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(UiTheme::soft(colors.muted, colors.dark ? 0.22 : 0.12));
        painter->drawPath(frame);
        const int icon = 18;
        // QRect::center() rounds down for an even size, so 1 is added: in a square from 4 to 39
        // the icon covers 13 to 30, with 9 pixels free on each side.
        painter->drawPixmap(QRect(thumb.center().x() - icon / 2 + 1, thumb.center().y() - icon / 2 + 1, icon, icon),
                            KitIcons::pixmap(QStringLiteral("image"), colors.muted, icon, ratio));
    }
    painter->restore();
}

QSize ProductNameDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = DataTableDelegate::sizeHint(option, index);
    size.setWidth(size.width() + ThumbSize + kGap);
    // Leaves at least 6 pixels above and below the picture.
    size.setHeight(qMax(size.height(), ThumbSize + 12));
    return size;
}
