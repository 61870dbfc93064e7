/*
 * Paints two kinds of table cell and leaves the rest to the standard delegate. Painting reads the
 * whole SqlRow behind the index, not just the cell's text, to see whether the stock is low or an
 * offer price applies. When one does, the style first draws the cell without text and the delegate
 * writes its own on top. The size hint is part of the same design, since two price lines need a
 * taller row.
 */
#include "app/catalog/ui/ProductCellDelegate.h"

#include "app/catalog/ProductStore.h"
#include "app/catalog/ui/ProductListTexts.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/UiTheme.h"

#include <QApplication>
#include <QPainter>

ProductCellDelegate::ProductCellDelegate(Kind kind, const ProductStore *store, QObject *parent)
    : QStyledItemDelegate(parent), m_kind(kind), m_store(store)
{
}

void ProductCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    const auto *model = qobject_cast<const DataTableModel *>(index.model());
    // The row data comes from DataTableModel, so an index from another model, such as a proxy
    // placed in between, gets the plain cell.
    if (!model) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const SqlRow row = model->row(index.row());
    const UiColors &colors = UiTheme::colors();
    // Leading edge: QPainter mirrors a non-absolute AlignLeft in a right-to-left view.
    const Qt::Alignment align = Qt::AlignVCenter | Qt::AlignLeft;
    const QRect area = option.rect.adjusted(8, 0, -8, 0);
    if (m_kind == Kind::Stock) {
        if (!ProductListTexts::stockLow(row)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // With the text cleared the style still draws background and selection, and the bold text
        // below is not printed over a plain copy.
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        painter->save();
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(colors.danger);
        painter->drawText(area, int(align), index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    const ProductListTexts::Price price =
        ProductListTexts::price(row, m_store ? m_store->offerTiers(row.toInt(QStringLiteral("offer_id"))) : QVariantList());
    if (price.struck.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
    painter->save();
    QFont small = option.font;
    // pixelSize() is -1 for a font sized in points, which keeps its size here; 14 px becomes 12
    // (11.9 rounded).
    if (small.pixelSize() > 0)
        small.setPixelSize(qMax(1, qRound(small.pixelSize() * 0.85)));
    small.setStrikeOut(true);
    const QFontMetrics metrics(small);
    const int half = option.rect.height() / 2;
    painter->setFont(small);
    painter->setPen(colors.muted);
    painter->drawText(QRect(area.left(), option.rect.top() + 2, area.width(), half - 2), int(align | Qt::AlignBottom), price.struck);
    QFont strong = option.font;
    strong.setBold(true);
    painter->setFont(strong);
    painter->setPen(colors.success);
    painter->drawText(QRect(area.left(), option.rect.top() + half, area.width(), half - 2), int(align | Qt::AlignTop), price.shown);
    painter->restore();
}

QSize ProductCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Two lines plus 8 pixels: a font height of 16 asks for at least 40.
    if (m_kind == Kind::Price)
        size.setHeight(qMax(size.height(), QFontMetrics(option.font).height() * 2 + 8));
    return size;
}
