#pragma once

#include <QPointer>
#include <QWidget>

class CartFooter;
class CartLineRow;
class PageSession;
class ProductGrid;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ShortcutListener;
class TillSession;
struct ScanResult;

// The till (`pos.modern`): the product grid with its search and filters beside the cart
// panel with its lines, totals and payment keys. Works from the keyboard and a scanner
// alone: a wedge scan anywhere on the page reaches the keystroke buffer, and every till
// action of the shortcut catalogue has its key.
class TillPage : public QWidget
{
    Q_OBJECT
public:
    TillPage(PageSession &session, QWidget *parent = nullptr);
    ~TillPage() override;

    static QWidget *create(PageSession &session, const struct RouteLocation &location, QWidget *parent);

    TillSession &till() const { return *m_till; }
    ProductGrid *grid() const { return m_grid; }
    CartFooter *footer() const { return m_footer; }
    QLineEdit *searchField() const { return m_search; }
    QList<CartLineRow *> cartRows() const { return m_rows; }
    QString layoutMode() const { return m_layoutMode; }

    // The entry of every code: wedge, camera and tests.
    ScanResult handleScan(const QString &code);
    // Runs a till action of the shortcut catalogue.
    void runAction(const QString &action);
    // A tile tapped or Enter on it.
    void activateProduct(qint64 productId);
    void setLayoutMode(const QString &mode);
    void setGridColumns(int columns);

signals:
    // After the cart list was repainted (benchmarks and tests wait for it).
    void cartPainted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildGridPanel();
    QWidget *buildCartPanel();
    void refreshCart();
    void refreshGridHeader();
    void rebuildCategoryChips();
    void placePanels();
    void pay(const QString &method);
    void reprintLast();
    void openLineDialog(int index);
    void openNote();
    void openRecentInvoices();
    void openShortcutList();
    void openFilters();
    void confirmClear();
    void holdSale();
    void openHeldSales();
    void showQuickQuantity();
    bool dialogOpen() const;
    bool handleKey(QKeyEvent *event);

    PageSession &m_session;
    TillSession *m_till;
    ProductGrid *m_grid = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_empty = nullptr;
    QPushButton *m_filters = nullptr;
    QWidget *m_chips = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QList<QToolButton *> m_columnButtons;
    QToolButton *m_twoPanels = nullptr;
    QToolButton *m_threePanels = nullptr;
    QHBoxLayout *m_panels = nullptr;
    QWidget *m_gridPanel = nullptr;
    QWidget *m_cartPanel = nullptr;
    QWidget *m_footerPanel = nullptr;
    QVBoxLayout *m_cartColumn = nullptr;
    QVBoxLayout *m_footerColumn = nullptr;
    QLabel *m_itemsCount = nullptr;
    QPushButton *m_heldButton = nullptr;
    QPushButton *m_holdButton = nullptr;
    QPushButton *m_noteButton = nullptr;
    QPushButton *m_recentButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QScrollArea *m_cartScroll = nullptr;
    QWidget *m_cartList = nullptr;
    QVBoxLayout *m_cartRowsLayout = nullptr;
    QWidget *m_cartHead = nullptr;
    QLabel *m_cartEmpty = nullptr;
    QList<CartLineRow *> m_rows;
    CartFooter *m_footer = nullptr;
    QLabel *m_banner = nullptr;
    ShortcutListener *m_shortcuts = nullptr;
    QString m_layoutMode;
    QList<QPointer<QWidget>> m_dialogs;
    const QEvent *m_lastKeyEvent = nullptr;
    QPointer<QWidget> m_lastKeyTarget;
};
