#include "app/pos/ui/TillGridSkeleton.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/UiTheme.h"

#include <QPainter>
#include <QPainterPath>

TillGridSkeleton::TillGridSkeleton(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tillGridSkeleton"));
    // Read aloud as what it stands for; nothing on screen says it in words.
    setAccessibleName(t("Loading products…"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TillGridSkeleton::setColumns(int columns, int tileHeight)
{
    // At least 1, because tileSize() and paintEvent() divide by the column count.
    m_columns = std::max(1, columns);
    m_tileHeight = std::max(1, tileHeight);
    update();
}

QSize TillGridSkeleton::tileSize() const
{
    return {std::max(1, width() / m_columns), m_tileHeight};
}

void TillGridSkeleton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const UiColors &c = UiTheme::colors();
    const QColor block = UiTheme::soft(c.muted, 0.2);
    const int columns = m_columns;
    const QSize tile = tileSize();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Those below the fold are cut off, as the grid's own tiles would be.
    for (int i = 0; i < TILES; ++i) {
        // With 3 columns, tile 5 lands in column 2 of row 1, both counted from 0.
        const int column = i % columns;
        // Mirrored layouts count columns from the right: at width 400 with 2 columns, the first
        // tile starts at 200 instead of 0.
        const int x = rtl ? width() - (column + 1) * tile.width() : column * tile.width();
        // The insets of a real tile's card and of its picture band.
        const QRectF card = QRectF(x, (i / columns) * tile.height(), tile.width(), tile.height()).adjusted(5, 5, -5, -5);
        QPainterPath outline;
        outline.addRoundedRect(card, 12, 12);
        painter.fillPath(outline, c.surface);
        painter.setPen(c.border);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
        // The outline pen goes off again, or each block below would get a border.
        painter.setPen(Qt::NoPen);
        painter.setBrush(block);
        const qreal pad = 10;
        const QRectF band(card.left() + pad, card.top() + pad, card.width() - 2 * pad, card.height() * 0.40);
        painter.drawRoundedRect(band, 8, 8);
        const qreal lineX = rtl ? band.right() : band.left();
        // A bar grows away from the reading edge; half its height as radius rounds its ends fully.
        const auto bar = [&](qreal top, qreal widthShare, qreal height) {
            const qreal w = band.width() * widthShare;
            painter.drawRoundedRect(QRectF(rtl ? lineX - w : lineX, top, w, height), height / 2, height / 2);
        };
        bar(band.bottom() + 14, 0.85, 11);
        bar(band.bottom() + 32, 0.55, 11);
        bar(band.bottom() + 54, 0.35, 9);
        bar(card.bottom() - pad - 16, 0.45, 16);
    }
}
