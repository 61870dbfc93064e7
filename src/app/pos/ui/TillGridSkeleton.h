#pragma once

#include <QSize>
#include <QWidget>

// The grid's loading state: grey placeholder tiles (a picture band, a name and a price bar)
// laid out as the grid lays out its tiles, shown while the product list is still arriving.
class TillGridSkeleton : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TILES = 12;

    explicit TillGridSkeleton(QWidget *parent = nullptr);

    // The grid's columns and tile height, so the placeholders stand where the tiles will.
    void setColumns(int columns, int tileHeight);
    QSize tileSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_columns = 2;
    int m_tileHeight = 212;
};
