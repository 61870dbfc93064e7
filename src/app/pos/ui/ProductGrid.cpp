/*
 * Shows the till's tiles in icon mode and turns clicks and Enter into signals carrying a product
 * id. The grid owns a ProductTileModel for rows and a ProductTileDelegate for painting, and keeps
 * the delegate's tile size equal to the grid size. Scroll bar changes drive paging:
 * fillWhileNearEnd asks the model for more rows until enough content lies below the visible part.
 */
#include "app/pos/ui/ProductGrid.h"

#include "app/pos/TillProduct.h"
#include "app/pos/ui/ProductTileDelegate.h"
#include "app/pos/ui/ProductTileModel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

ProductGrid::ProductGrid(TillProductStore &store, QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("tillGrid"));
    m_model = new ProductTileModel(store, this);
    m_delegate = new ProductTileDelegate(*m_model, this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    verticalScrollBar()->setSingleStep(24);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ProductGrid::fillWhileNearEnd);
    // The range changes without a scroll too, for instance when the grid grows taller and needs
    // more rows.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ProductGrid::fillWhileNearEnd);
}

void ProductGrid::setColumns(int columns)
{
    // At least 1, because updateTileSize divides by it.
    m_columns = std::max(1, columns);
    updateTileSize();
}

void ProductGrid::reload()
{
    m_model->reload();
    scrollToTop();
    // Deferred to the event loop, so the reset rows can be laid out before the scroll range is
    // measured.
    QTimer::singleShot(0, this, &ProductGrid::fillWhileNearEnd);
}

void ProductGrid::fillWhileNearEnd()
{
    // The end marker is the content's bottom edge; page in while it is within two grid
    // heights of the visible bottom.
    for (int guard = 0; guard < 1000; ++guard) {
        QScrollBar *bar = verticalScrollBar();
        const int remaining = bar->maximum() - bar->value();
        // With a 600 pixel viewport, rows are added while 1200 pixels or less remain below.
        if (remaining > 2 * viewport()->height() || !m_model->showMore())
            return;
        // Lays the new rows out now, so the next turn reads a range that includes them.
        doItemsLayout();
    }
}

void ProductGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    updateTileSize();
}

void ProductGrid::updateTileSize()
{
    // The scroll bar's room is always kept, so a bar that comes and goes never rewraps.
    const int width = this->width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) - 4;
    // 600 pixels in 4 columns give 150 each; in 7 they would give 85, so 120 is used and fewer
    // tiles fit per row.
    const int tile = std::max(120, width / m_columns);
    const QSize size(tile, TILE_HEIGHT);
    if (gridSize() == size)
        return;
    m_delegate->setTileSize(size);
    setGridSize(size);
    doItemsLayout();
}

void ProductGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton) {
        const qint64 id = index.data(ProductTileModel::ProductRole).toLongLong();
        const QRect rect = visualRect(index);
        // The button is painted only for products in the cart; otherwise a click in that corner
        // activates the tile.
        if (m_model->cartQuantity(id) > 0 &&
            ProductTileDelegate::removeButtonRect(rect, layoutDirection()).contains(event->position().toPoint()))
            emit removeOneRequested(id);
        else
            emit productActivated(id);
    }
    QListView::mouseReleaseEvent(event);
}

void ProductGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit productActivated(currentIndex().data(ProductTileModel::ProductRole).toLongLong());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
