/*
 * Draws two kinds of table cell by hand and leaves the rest to QStyledItemDelegate: a Name cell
 * becomes a split button with an optional round picture and trailing tag, an Active cell a tinted
 * pill. What is drawn comes from the index through DataTableModel's roles, with KindRole choosing
 * the branch. sizeHint() asks for the room that buttonRect() and paint() later use, so the
 * paddings in the three must change together. The delegate adds no state of its own; finished
 * pictures live in the application-wide QPixmapCache.
 */
#include "app/shell/ui/DataTableDelegate.h"

#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/DataTableColumn.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace {
// Width of the chevron part; buttonRect() and sizeHint() add it to the text, and paint() takes it
// off again at the split line.
constexpr int kChevron = 28;
constexpr int kPadding = 12;
constexpr int kAvatar = 30;

// A round picture of `size` pixels: the image cropped to its centre, or `placeholder` on
// the accent colour; kept in the pixmap cache.
QPixmap roundAvatar(const QString &path, const QString &placeholder, int size, qreal ratio)
{
    // Size and pixel ratio are part of the key, so screens of different density get their own
    // picture; the placeholder text keeps rows without an image file apart.
    const QString key = QStringLiteral("datatable-avatar:%1:%2:%3:%4").arg(path).arg(size).arg(ratio).arg(placeholder);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // The pixmap is sized in physical pixels but painted in logical ones: 30 at a ratio of 1.5
    // gives 45 pixels, addressed as 30 by 30.
    QPixmap out(qRound(size * ratio), qRound(size * ratio));
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    // An empty path and a file that cannot be loaded both leave a null pixmap and end at the
    // placeholder.
    const QPixmap image = path.isEmpty() ? QPixmap() : QPixmap(path);
    if (!image.isNull()) {
        painter.setClipPath(circle);
        // Expanding makes the shorter side fit and the overhang is cut evenly: a 200 by 100 image
        // at size 30 and ratio 2 scales to 120 by 60, and the source square starts at x 30, y 0.
        const QPixmap scaled = image.scaled(QSize(size, size) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRectF source((scaled.width() - size * ratio) / 2, (scaled.height() - size * ratio) / 2, size * ratio, size * ratio);
        painter.drawPixmap(QRectF(0, 0, size, size), scaled, source);
    } else {
        const UiColors &colors = UiTheme::colors();
        painter.fillPath(circle, UiTheme::soft(colors.primary, 0.18));
        QFont font = painter.font();
        font.setPixelSize(size * 2 / 5);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(colors.dark ? colors.primary.lighter(135) : colors.primary.darker(110));
        painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, placeholder);
    }
    QPixmapCache::insert(key, out);
    return out;
}

// The model gives a valid variant, even for an empty path, whenever the column has an avatar
// function. Validity therefore means the cell has a picture, and an empty path only selects the
// placeholder.
bool hasAvatar(const QModelIndex &index)
{
    return index.data(DataTableModel::AvatarRole).isValid();
}

QFont tagFont(const QFont &base)
{
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    // The style sheet may give the font in pixels, when pointSizeF() is -1.
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * 0.85)));
    else
        font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

// The width a Name cell's tag takes beside its button, 0 without one.
int tagWidth(const QStyleOptionViewItem &option, const QString &tag)
{
    // 16 is the pill's inner padding and 8 its gap to the button, the same numbers paint() uses: a
    // tag text of 40 pixels reserves 64.
    return tag.isEmpty() ? 0 : QFontMetrics(tagFont(option.font)).horizontalAdvance(tag) + 16 + 8;
}

} // namespace

// Sizes the button from the text, limits it to the cell less 4 pixels at each side and the
// reserved part, and places it at the reading start, centred vertically.
QRect DataTableDelegate::buttonRect(const QStyleOptionViewItem &option, const QString &text, bool avatar, int reserved)
{
    const int textWidth = option.fontMetrics.horizontalAdvance(text) + (avatar ? kAvatar + 6 : 0);
    // A text of 100 pixels asks for 100 + 24 + 28 = 152. The outer qMax keeps 40 pixels, enough
    // for the chevron, even when the cell has less room than that.
    const int width = qMax(kChevron + kPadding, qMin(option.rect.width() - 8 - reserved, textWidth + 2 * kPadding + kChevron));
    // In a row of 48 the limit is 38, so the button is 32 high, or 36 with a picture.
    const int height = qMin(option.rect.height() - 10, avatar ? kAvatar + 6 : 32);
    const bool rtl = option.direction == Qt::RightToLeft;
    const int x = rtl ? option.rect.right() - 4 - width : option.rect.left() + 4;
    return {x, option.rect.top() + (option.rect.height() - height) / 2, width, height};
}

void DataTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto kind = DataTableColumn::Kind(index.data(DataTableModel::KindRole).toInt());
    if (kind != DataTableColumn::Kind::Name && kind != DataTableColumn::Kind::Active) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The style still draws the cell's background and selection; the text is cleared first, or it
    // would show behind the button or pill.
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);

    const UiColors &colors = UiTheme::colors();
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool rtl = option.direction == Qt::RightToLeft;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (kind == DataTableColumn::Kind::Active) {
        // The colour follows the raw value, not the label, which is display text.
        const bool active = ActiveState::isActive(index.data(DataTableModel::RawRole));
        const QColor tone = active ? colors.success : colors.danger;
        QFont font = option.font;
        font.setWeight(QFont::DemiBold);
        // The style sheet may give the font in pixels, when pointSizeF() is -1.
        if (font.pixelSize() > 0)
            font.setPixelSize(qMax(1, qRound(font.pixelSize() * 0.9)));
        else
            font.setPointSizeF(font.pointSizeF() * 0.9);
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(text) + 20;
        const int height = metrics.height() + 6;
        const int x = rtl ? option.rect.right() - 6 - width : option.rect.left() + 6;
        const QRectF tag(x, option.rect.top() + (option.rect.height() - height) / 2.0, width, height);
        painter->setPen(Qt::NoPen);
        painter->setBrush(UiTheme::soft(tone, colors.dark ? 0.28 : 0.16));
        painter->drawRoundedRect(tag, 6, 6);
        painter->setFont(font);
        painter->setPen(colors.dark ? tone.lighter(130) : tone.darker(125));
        painter->drawText(tag, Qt::AlignCenter, text);
    } else {
        const bool avatar = hasAvatar(index);
        const QString tag = index.data(DataTableModel::TagRole).toString();
        // The tag's width is reserved before the button is sized, so a long name is elided instead
        // of pushing the tag out of the cell.
        const QRect button = buttonRect(option, text, avatar, tagWidth(option, tag));
        // The hover state belongs to the whole cell, so the button is tinted even when the pointer
        // is beside it.
        const bool hovered = option.state & QStyle::State_MouseOver;
        QPainterPath path;
        path.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        painter->fillPath(path, hovered ? UiTheme::soft(colors.primary, 0.10) : colors.surface);
        painter->setPen(QPen(UiTheme::soft(colors.primary, 0.55), 1));
        painter->drawPath(path);
        // The chevron sits at the reading end: right of the split normally, left of it in a
        // right-to-left table. The label takes the other side.
        const int split = rtl ? button.left() + kChevron : button.right() - kChevron;
        painter->drawLine(QPointF(split + 0.5, button.top() + 6), QPointF(split + 0.5, button.bottom() - 6));
        QRect label = rtl ? QRect(split + 1, button.top(), button.right() - split - 1, button.height())
                          : QRect(button.left(), button.top(), split - button.left(), button.height());
        if (avatar) {
            // The picture leads the name, on the reading side of the label.
            const int top = button.top() + (button.height() - kAvatar) / 2;
            const QRect picture(rtl ? label.right() - 3 - kAvatar : label.left() + 4, top, kAvatar, kAvatar);
            painter->drawPixmap(picture, roundAvatar(index.data(DataTableModel::AvatarRole).toString(),
                                                     index.data(DataTableModel::AvatarTextRole).toString(), kAvatar,
                                                     painter->device()->devicePixelRatioF()));
            // The label gives up the picture's strip, so the name is centred and elided in what
            // remains.
            label = rtl ? label.adjusted(0, 0, -(kAvatar + 4), 0) : label.adjusted(kAvatar + 4, 0, 0, 0);
        }
        QFont font = option.font;
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(colors.dark ? colors.primary.lighter(135) : colors.primary.darker(110));
        // The elide width matches the 6-pixel inset on both sides. A 152-pixel button leaves a
        // label of 123 and 111 for a text measured at 100, which gives the heavier font some
        // slack.
        painter->drawText(label.adjusted(kPadding / 2, 0, -kPadding / 2, 0), Qt::AlignCenter,
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, label.width() - kPadding));
        const int icon = 12;
        const QRect chevron(rtl ? button.left() : split, button.top(), kChevron, button.height());
        painter->drawPixmap(QRect(chevron.center().x() - icon / 2 + 1, chevron.center().y() - icon / 2 + 1, icon, icon),
                            KitIcons::pixmap(QStringLiteral("chevron-down"), colors.primary, icon, painter->device()->devicePixelRatioF()));
        if (!tag.isEmpty()) {
            // A small info tag after the button, on the side the reading goes on.
            const QFont small = tagFont(option.font);
            const QFontMetrics metrics(small);
            const int pillWidth = metrics.horizontalAdvance(tag) + 16;
            const int pillHeight = metrics.height() + 4;
            const int x = rtl ? button.left() - 8 - pillWidth : button.right() + 8;
            const QRectF pill(x, option.rect.top() + (option.rect.height() - pillHeight) / 2.0, pillWidth, pillHeight);
            painter->setPen(Qt::NoPen);
            painter->setBrush(UiTheme::soft(colors.info, colors.dark ? 0.28 : 0.16));
            painter->drawRoundedRect(pill, 6, 6);
            painter->setFont(small);
            painter->setPen(colors.dark ? colors.info.lighter(130) : colors.info.darker(125));
            painter->drawText(pill, Qt::AlignCenter, tag);
        }
    }
    painter->restore();
}

// Widens the two hand-drawn kinds by their decoration. For a Name text of 100 pixels it asks for
// 168; buttonRect() takes off 8, and the full 152-pixel button fits.
QSize DataTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const auto kind = DataTableColumn::Kind(index.data(DataTableModel::KindRole).toInt());
    if (kind == DataTableColumn::Kind::Name)
        size.setWidth(option.fontMetrics.horizontalAdvance(index.data().toString()) + 2 * kPadding + kChevron + 16 +
                      (hasAvatar(index) ? kAvatar + 6 : 0) + tagWidth(option, index.data(DataTableModel::TagRole).toString()));
    else if (kind == DataTableColumn::Kind::Active)
        size.setWidth(option.fontMetrics.horizontalAdvance(index.data().toString()) + 36);
    // The minimum of 48 leaves the 36-pixel picture button its full height after buttonRect()
    // takes off 10.
    size.setHeight(qMax(size.height(), 48));
    return size;
}
