#pragma once

#include <QString>

class WebStorage;

// The till's device preferences as stored in local storage, read leniently: the grid's
// columns (wide 2..4, small 1..2), the panel mode ("2" or "3") and how far the cart list was
// dragged over the footer (whole pixels, 0 unless positive).
class TillLayoutPrefs
{
public:
    static constexpr const char *GRID_COLS = "posGridCols";
    static constexpr const char *GRID_COLS_MOBILE = "posGridColsMobile";
    static constexpr const char *LAYOUT_MODE = "posLayoutMode";
    static constexpr const char *CART_LIST_OVERLAP = "posCartListOverlap";

    explicit TillLayoutPrefs(WebStorage &storage) : m_storage(storage) {}

    static int gridColumnsFrom(const QString &stored, int fallback, int min, int max);
    static QString layoutModeFrom(const QString &stored);
    static int overlapFrom(const QString &stored);

    int gridColumns() const;
    int gridColumnsMobile() const;
    QString layoutMode() const;
    int cartListOverlap() const;
    void setGridColumns(int columns, bool mobile);
    void setLayoutMode(const QString &mode);
    // 0 removes the key.
    void setCartListOverlap(int pixels);

private:
    WebStorage &m_storage;
};
