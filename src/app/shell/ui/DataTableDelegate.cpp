#include "app/shell/ui/DataTableDelegate.h"

#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/DataTableColumn.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kChevron = 28;
constexpr int kPadding = 12;
}

QRect DataTableDelegate::buttonRect(const QStyleOptionViewItem &option, const QString &text)
{
    const int textWidth = option.fontMetrics.horizontalAdvance(text);
    const int width = qMin(option.rect.width() - 8, textWidth + 2 * kPadding + kChevron);
    const int height = qMin(option.rect.height() - 10, 32);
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
        const QRect button = buttonRect(option, text);
        const bool hovered = option.state & QStyle::State_MouseOver;
        QPainterPath path;
        path.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        painter->fillPath(path, hovered ? UiTheme::soft(colors.primary, 0.10) : colors.surface);
        painter->setPen(QPen(UiTheme::soft(colors.primary, 0.55), 1));
        painter->drawPath(path);
        const int split = rtl ? button.left() + kChevron : button.right() - kChevron;
        painter->drawLine(QPointF(split + 0.5, button.top() + 6), QPointF(split + 0.5, button.bottom() - 6));
        const QRect label = rtl ? QRect(split + 1, button.top(), button.right() - split - 1, button.height())
                                : QRect(button.left(), button.top(), split - button.left(), button.height());
        QFont font = option.font;
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(colors.dark ? colors.primary.lighter(135) : colors.primary.darker(110));
        painter->drawText(label.adjusted(kPadding / 2, 0, -kPadding / 2, 0), Qt::AlignCenter,
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, label.width() - kPadding));
        const int icon = 12;
        const QRect chevron(rtl ? button.left() : split, button.top(), kChevron, button.height());
        painter->drawPixmap(QRect(chevron.center().x() - icon / 2 + 1, chevron.center().y() - icon / 2 + 1, icon, icon),
                            KitIcons::pixmap(QStringLiteral("chevron-down"), colors.primary, icon, painter->device()->devicePixelRatioF()));
    }
    painter->restore();
}

QSize DataTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const auto kind = DataTableColumn::Kind(index.data(DataTableModel::KindRole).toInt());
    if (kind == DataTableColumn::Kind::Name)
        size.setWidth(option.fontMetrics.horizontalAdvance(index.data().toString()) + 2 * kPadding + kChevron + 16);
    else if (kind == DataTableColumn::Kind::Active)
        size.setWidth(option.fontMetrics.horizontalAdvance(index.data().toString()) + 36);
    size.setHeight(qMax(size.height(), 48));
    return size;
}
