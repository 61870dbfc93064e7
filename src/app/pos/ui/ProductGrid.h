#pragma once

#include <QListView>

class ProductTileDelegate;
class ProductTileModel;
class TillProductStore;

// The till's product grid: tiles in `columns` columns, paged in 60 at a time as the
// cashier scrolls (the next page when the end comes within two grid heights). A click or
// Enter on a tile activates it; the tile's "Remove one" button removes one.
class ProductGrid : public QListView
{
    Q_OBJECT
public:
    // One height for every width: a tile's picture band, two name lines, its SKU and a
    // struck price under an offer need it all, however narrow the grid.
    static constexpr int TILE_HEIGHT = 212;

    ProductGrid(TillProductStore &store, QWidget *parent = nullptr);

    ProductTileModel *tiles() const { return m_model; }
    void setColumns(int columns);
    int columns() const { return m_columns; }
    // After the store's rows or filter changed: first page, scrolled to the top.
    void reload();
    // Pages in more while the end is near; called on scrolling and after each fill.
    void fillWhileNearEnd();

signals:
    void productActivated(qint64 productId);
    void removeOneRequested(qint64 productId);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateTileSize();

    ProductTileModel *m_model;
    ProductTileDelegate *m_delegate;
    int m_columns = 2;
};
