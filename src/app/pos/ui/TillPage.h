#pragma once

#include <QMap>
#include <QPointer>
#include <QWidget>

class BarcodeScanButton;
class CartBody;
class CartFooter;
class CartLineRow;
class DashboardLayout;
class FloatingPayButton;
class PageSession;
class ProductGrid;
class ProductPictureCache;
class QFrame;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ShortcutListener;
class TillGridPanel;
class TillGridSkeleton;
class TillSession;
struct CartLine;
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
    // The grid's placeholders while the product list loads.
    TillGridSkeleton *gridSkeleton() const;
    CartFooter *footer() const { return m_footer; }
    QLineEdit *searchField() const { return m_search; }
    QList<CartLineRow *> cartRows() const { return m_rows; }
    QString layoutMode() const { return m_layoutMode; }
    CartBody *cartBody() const { return m_cartBody; }
    // The footer's own column in three-panel mode.
    QScrollArea *footerScroll() const { return m_footerScroll; }
    // Three panels on a wide screen and small screens show the lines as cards.
    bool cardLines() const { return m_cardLines; }
    QWidget *cartHead() const { return m_cartHead; }
    BarcodeScanButton *cameraButton() const { return m_camera; }
    FloatingPayButton *floatingPay() const { return m_floatingPay; }
    QPushButton *addProductButton() const;
    QPushButton *heldButton() const { return m_heldButton; }
    // Window at least 1,280 px wide: the till fits the window; at most 767 px: small screen.
    bool isWideScreen() const;
    bool isSmallScreen() const;
    // The payment keys can be seen in the page's scrolled view.
    bool paymentInView() const;

    // The entry of every code: wedge, camera and tests.
    ScanResult handleScan(const QString &code);
    // Runs a till action of the shortcut catalogue.
    void runAction(const QString &action);
    // A tile tapped or Enter on it.
    void activateProduct(qint64 productId);
    void setLayoutMode(const QString &mode);
    void setGridColumns(int columns);
    void openTables();
    // 'Add "{name}" as a new product': the product form with the searched name.
    void createProductFromSearch();
    // After the product form saved: the lists again, then the new product as a tapped tile.
    void productCreated(qint64 productId);

signals:
    // After the cart list was repainted (benchmarks and tests wait for it).
    void cartPainted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildCartPanel();
    QWidget *buildFooterPanel();
    void setCardLines(bool cards);
    QString lineImage(const CartLine &line) const;
    void refreshCart();
    // The cart's below-cost findings: notices as toasts, alerts one confirmation at a time.
    void showBelowCost();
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
    // "Held (n)", shown while there are held sales.
    void refreshHeldButton();
    void showQuickQuantity();
    void scrollCartToEnd();
    void refreshFloatingPay();
    void fitCartListToLines();
    DashboardLayout *frame() const;
    bool dialogOpen() const;
    bool handleKey(QKeyEvent *event);

    PageSession &m_session;
    TillSession *m_till;
    ProductPictureCache *m_pictures;
    // The grid panel's own, kept at hand.
    ProductGrid *m_grid = nullptr;
    QLineEdit *m_search = nullptr;
    BarcodeScanButton *m_camera = nullptr;
    FloatingPayButton *m_floatingPay = nullptr;
    CartBody *m_cartBody = nullptr;
    QWidget *m_cartListBox = nullptr;
    bool m_loaded = false;
    QBoxLayout *m_panels = nullptr;
    TillGridPanel *m_gridPanel = nullptr;
    QWidget *m_cartPanel = nullptr;
    QWidget *m_footerPanel = nullptr;
    QVBoxLayout *m_cartColumn = nullptr;
    QVBoxLayout *m_footerColumn = nullptr;
    QScrollArea *m_footerScroll = nullptr;
    bool m_cardLines = false;
    bool m_narrowCart = false;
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
    QMap<QString, QString> m_keyHints;
    QMap<QString, QString> m_shownKeyHints;
    QList<QPointer<QWidget>> m_dialogs;
    QPointer<QWidget> m_belowCostDialog;
    const QEvent *m_lastKeyEvent = nullptr;
    QPointer<QWidget> m_lastKeyTarget;
    int m_lastKey = 0;
    quint64 m_lastKeyStamp = 0;
};
