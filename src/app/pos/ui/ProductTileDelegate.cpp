/*
 * Draws a whole tile by hand, including its "Remove one" button, which is no widget. paint() reads
 * the product and cart quantity straight from the model instead of through roles, then works from
 * the card outline down to the price row. The static rectangle helpers are shared between painting
 * and hit testing, so what is drawn and what reacts to the mouse stay in the same place. Their
 * insets must therefore change together with those in paint().
 */
#include "app/pos/ui/ProductTileDelegate.h"

#include "app/i18n/Translator.h"
#include "app/pos/TillProduct.h"
#include "app/pos/ui/ProductPictureCache.h"
#include "app/pos/ui/ProductTileModel.h"
#include "app/pos/ui/TilePrice.h"
#include "app/pos/ui/TillStyle.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/MenuIcons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

ProductTileDelegate::ProductTileDelegate(ProductTileModel &model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

QSize ProductTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Set by ProductGrid::updateTileSize, which gives the view the same size as its grid size.
    return m_size;
}

// ProductGrid tests clicks against this same rectangle. A 180 by 212 tile at the origin has its
// card from 5 to 174 across, so the button starts at x 140 and y 13; in right-to-left it starts at
// x 13.
QRect ProductTileDelegate::removeButtonRect(const QRect &rect, Qt::LayoutDirection direction)
{
    const QRect card = rect.adjusted(5, 5, -5, -5);
    const int side = 26;
    const int x = direction == Qt::RightToLeft ? card.left() + 8 : card.right() - 8 - side;
    return {x, card.top() + 8, side, side};
}

QRectF ProductTileDelegate::offerMarkRect(const QRect &rect, Qt::LayoutDirection direction)
{
    // The card's and the picture band's insets of paint().
    const QRectF card = QRectF(rect).adjusted(5, 5, -5, -5);
    const int pad = 10;
    // For a 180 by 212 tile the band starts at 15, 15 and is 150 by 80.8. The mark then starts at
    // x 21, or at x 135 in right-to-left, 6 pixels from the band's edge either way.
    const QRectF band(card.left() + pad, card.top() + pad, card.width() - 2 * pad, card.height() * 0.40);
    return {direction == Qt::RightToLeft ? band.right() - 30 : band.left() + 6, band.top() + 6, 24, 24};
}

bool ProductTileDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        const QString text = index.data(ProductTileModel::OfferTextRole).toString();
        // The 24 pixel mark gets 4 more pixels on each side, so it is easier to hit.
        if (!text.isEmpty() && offerMarkRect(option.rect, option.direction).adjusted(-4, -4, 4, 4).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
        // Away from the mark an open tooltip is closed. Returning true keeps the base class from
        // showing a tooltip of its own.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Decodes in place when the product is first painted, unlike ProductPictureCache::picture, which
// answers later. The key is the product id alone, without the side.
QPixmap ProductTileDelegate::picture(qint64 id, const QString &image, int side) const
{
    if (QPixmap *cached = m_pictures.object(id))
        return *cached;
    const QImage decoded = ProductPictureCache::decode(image, side);
    if (decoded.isNull())
        return {};
    auto *scaled = new QPixmap(QPixmap::fromImage(decoded));
    // The cache owns the pixmap from here. It has cost 1 of 400, so the insert keeps it and it can
    // still be read for the return.
    m_pictures.insert(id, scaled);
    return *scaled;
}

void ProductTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Null when the row is outside what the model or the store's filter holds. Leaving here is
    // before save(), so save and restore stay paired.
    const TillProduct *product = m_model.productAt(index.row());
    if (!product)
        return;
    const UiColors &c = UiTheme::colors();
    const bool rtl = option.direction == Qt::RightToLeft;
    const bool hover = option.state & QStyle::State_MouseOver;
    const bool focus = option.state & QStyle::State_HasFocus;
    const double inCart = m_model.cartQuantity(product->id);

    // The view paints its tiles with one painter, so the pen, brush, fonts and hints set below
    // must not leak into the next tile.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(5, 5, -5, -5);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    painter->fillPath(path, c.surface);
    // Being in the cart wins over hover. Focus or a cart quantity gives a 2 pixel primary edge,
    // hover alone a softer 1 pixel one.
    QColor edge = inCart > 0 ? c.primary : (hover ? UiTheme::soft(c.primary, 0.5) : c.border);
    painter->setPen(QPen(focus ? c.primary : edge, focus || inCart > 0 ? 2 : 1));
    painter->drawPath(path);

    // Picture band.
    const int pad = 10;
    const QRectF band(card.left() + pad, card.top() + pad, card.width() - 2 * pad, card.height() * 0.40);
    QPainterPath bandPath;
    bandPath.addRoundedRect(band, 9, 9);
    painter->fillPath(bandPath, c.ground);
    // In the grid's 212 pixel tiles the band is 80.8 high and at least 90 wide, as tiles are never
    // narrower than 120. The height thus decides, and the side is 72 at every column count.
    const int side = int(std::min(band.width(), band.height())) - 8;
    const QPixmap pic = product->image.isEmpty() ? QPixmap() : picture(product->id, product->image, side);
    if (!pic.isNull()) {
        painter->drawPixmap(QPointF(band.center().x() - pic.width() / 2.0, band.center().y() - pic.height() / 2.0), pic);
    } else {
        const QPixmap icon = MenuIcons::pixmap(ProductPictureCache::kindIcon(product->isVariation(), product->isCombo()), UiTheme::soft(c.primary, 0.7), 34, painter->device()->devicePixelRatioF());
        // 17 is half of the icon's 34 pixel side, which centres it in the band.
        painter->drawPixmap(QPointF(band.center().x() - 17, band.center().y() - 17), icon);
    }

    // Offer mark on the band's reading-start corner, clear of the cart badge and its
    // "Remove one" button at the other end.
    if (product->hasAnyOffer) {
        const QRectF mark = offerMarkRect(option.rect, option.direction);
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.danger);
        painter->drawEllipse(mark);
        const QPixmap tag = MenuIcons::pixmap(QStringLiteral("percentage"), Qt::white, 14, painter->device()->devicePixelRatioF());
        painter->drawPixmap(QPointF(mark.center().x() - 7, mark.center().y() - 7), tag);
    }

    // Cart badge and its "Remove one" button.
    if (inCart > 0) {
        // The button is only drawn here; ProductGrid::mouseReleaseEvent acts on clicks in the same
        // rectangle.
        const QRect minus = removeButtonRect(option.rect, option.direction);
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.surface);
        painter->drawEllipse(minus);
        painter->setPen(QPen(c.danger, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QRectF(minus).adjusted(1, 1, -1, -1));
        painter->drawLine(QPointF(minus.center().x() - 5, minus.center().y() + 0.5), QPointF(minus.center().x() + 5, minus.center().y() + 0.5));
        QFont badgeFont = option.font;
        badgeFont.setBold(true);
        badgeFont.setPixelSize(12);
        const QString qty = formatQuantity(inCart);
        // Never narrower than its height of 26, so a single digit sits in a circle. A text 20
        // pixels wide gives a pill of 34.
        const int w = std::max(26, QFontMetrics(badgeFont).horizontalAdvance(qty) + 14);
        // The pill lies on the button's inner side with a gap of about 6 pixels, so it grows
        // towards the middle of the card.
        const QRectF badge(rtl ? minus.right() + 6 : minus.left() - 6 - w, minus.top(), w, 26);
        QPainterPath pill;
        pill.addRoundedRect(badge, 13, 13);
        painter->fillPath(pill, c.primary);
        painter->setFont(badgeFont);
        painter->setPen(c.primaryText);
        painter->drawText(badge, Qt::AlignCenter, qty);
    }

    // Texts.
    // Absolute: the painter mirrors plain left and right itself in right-to-left.
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    const double textLeft = card.left() + pad;
    const double textWidth = card.width() - 2 * pad;
    double y = band.bottom() + 8;
    QFont nameFont = option.font;
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    painter->setFont(nameFont);
    painter->setPen(c.text);
    // Always two lines high, even for a short name, so the line below starts at the same height in
    // every tile.
    const QRectF nameRect(textLeft, y, textWidth, nameMetrics.height() * 2 + 2);
    // Elided to two line widths less 20 pixels, which allows for what word wrapping leaves unused.
    // A text width of 150 gives 280.
    painter->drawText(nameRect, int(start & ~Qt::AlignVCenter) | Qt::AlignTop | Qt::TextWordWrap,
                      nameMetrics.elidedText(product->name, Qt::ElideRight, int(textWidth * 2 - 20)));
    y = nameRect.bottom() + 2;

    QFont small = option.font;
    small.setPixelSize(11);
    painter->setFont(small);
    painter->setPen(c.muted);
    QString sub;
    if (product->isVariation())
        sub = t("{n} variants", {{"n", QString::number(product->variantCount)}});
    else if (product->isCombo())
        sub = t("{n} items", {{"n", QString::number(product->componentCount)}});
    else
        sub = product->sku.isEmpty() ? QStringLiteral("—") : product->sku;
    painter->drawText(QRectF(textLeft, y, textWidth, 16), start, QFontMetrics(small).elidedText(sub, Qt::ElideRight, int(textWidth)));

    // Price row at the bottom: price (and struck list price) at the start, stock tag at the end.
    const TilePrice price = TilePrice::of(*product, m_model.wholesale());
    // In a tile 212 high at the origin the card ends at 207, so the row starts at 175. With a
    // struck price the main price moves up to 167 and the struck one is drawn from 188 to 202.
    const double rowTop = card.bottom() - pad - 22;
    QFont priceFont = option.font;
    priceFont.setPixelSize(15);
    priceFont.setBold(true);
    painter->setFont(priceFont);
    painter->setPen(price.struck.isEmpty() ? c.primary : c.danger);
    const QRectF priceRect(textLeft, rowTop - (price.struck.isEmpty() ? 0 : 8), textWidth, 22);
    QString priceText = price.text;
    if (price.wholesale)
        priceText = t("Wholesale") + QStringLiteral(" · ") + priceText;
    painter->drawText(priceRect, start, priceText);
    if (!price.struck.isEmpty()) {
        QFont struck = small;
        struck.setStrikeOut(true);
        painter->setFont(struck);
        painter->setPen(c.muted);
        painter->drawText(QRectF(textLeft, rowTop + 13, textWidth, 14), start, price.struck);
    }
    if (product->allowStock) {
        const QString stock = formatQuantity(product->stockQuantity) + (product->unitLabel().isEmpty() ? QString() : QLatin1Char(' ') + product->unitLabel());
        QFont tagFont = small;
        tagFont.setBold(true);
        const int w = QFontMetrics(tagFont).horizontalAdvance(stock) + 14;
        const QColor color = TillStyle::stockColor(product->stockQuantity, product->minStockLevel);
        // The tag is as wide as its text plus 14 and sits at the reading end, opposite the price.
        const QRectF tag(rtl ? card.left() + pad : card.right() - pad - w, card.bottom() - pad - 20, w, 20);
        QPainterPath pill;
        pill.addRoundedRect(tag, 10, 10);
        painter->fillPath(pill, UiTheme::soft(color, 0.18));
        painter->setFont(tagFont);
        // A factor below 100 makes darker() lighten, so the text gets lighter in the dark theme
        // and darker in the light one.
        painter->setPen(color.darker(c.dark ? 70 : 125));
        painter->drawText(tag, Qt::AlignCenter, stock);
    }
    painter->restore();
}
