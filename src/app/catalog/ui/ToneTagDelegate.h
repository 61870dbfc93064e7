#pragma once

#include "host/sql/SqlRow.h"

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

// Draws a cell's text as a soft rounded tag in a colour chosen from its row (a product's
// kind, a unit's fraction flag, a ledger row's direction).
class ToneTagDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using ToneOf = std::function<QColor(const SqlRow &row)>;

    // `leftToRight`: the text always reads left to right (signed quantities), else by its letters.
    explicit ToneTagDelegate(ToneOf toneOf, bool leftToRight = false, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ToneOf m_toneOf;
    bool m_leftToRight;
};
