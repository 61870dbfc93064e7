#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class BarcodeScanButton;
class PageSession;
class ProductGrid;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TillGridSkeleton;
class TillSession;
struct ScanResult;

// The till's left panel: the title and product count, the shortcut, column and panel keys,
// the search with the camera and the filters, the category chips, and the product grid with
// its empty state ('Add "{name}" as a new product') and its placeholders while the list loads.
// What it cannot do itself (a scan, a dialog, the page's layout) it asks the page for.
class TillGridPanel : public QWidget
{
    Q_OBJECT
public:
    using ScanHandler = std::function<ScanResult(const QString &code)>;

    TillGridPanel(PageSession &session, TillSession &till, ScanHandler scan, QWidget *parent = nullptr);

    ProductGrid *grid() const { return m_grid; }
    TillGridSkeleton *skeleton() const { return m_skeleton; }
    QLineEdit *search() const { return m_search; }
    BarcodeScanButton *camera() const { return m_camera; }
    QPushButton *addProductButton() const { return m_addProduct; }

    // The keys a screen shows: the shortcut list and the camera where they serve, two column
    // keys (1-2 on a small screen, else 2-4) with `columns` checked, and the panel mode.
    void arrange(bool small, int columns, const QString &layoutMode);
    void rebuildCategoryChips();
    // The count, the filters' number and which of grid, empty state and placeholders shows.
    void refreshHeader();

signals:
    void shortcutsRequested();
    void filtersRequested();
    void columnsChosen(int columns);
    void layoutModeChosen(const QString &mode);
    void createProductRequested();
    void productActivated(qint64 productId);

private:
    PageSession &m_session;
    TillSession &m_till;
    ProductGrid *m_grid = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_noData = nullptr;
    QWidget *m_countSkeleton = nullptr;
    TillGridSkeleton *m_skeleton = nullptr;
    QPushButton *m_addProduct = nullptr;
    BarcodeScanButton *m_camera = nullptr;
    QWidget *m_shortcutsButton = nullptr;
    QPushButton *m_filters = nullptr;
    QWidget *m_chips = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QList<QToolButton *> m_columnButtons;
    QToolButton *m_twoPanels = nullptr;
    QToolButton *m_threePanels = nullptr;
};
