/*
 * Runs the point-of-sale screen around one till session: product grid, cart lines and a footer
 * with the payment keys. Tile taps, shortcuts, camera codes and the key presses of a wedge
 * scanner, caught by an application-wide event filter, are turned into calls on the session, whose
 * `changed` signal leads to refreshCart(). placePanels() arranges the panels and runs again on
 * each resize, so its steps must give the same result when repeated. Dialogs the page opens are
 * listed in m_dialogs, which dialogOpen() consults before a key is handled.
 */
#include "app/pos/ui/TillPage.h"

#include "app/i18n/Translator.h"
#include "app/shell/KeystrokeBuffer.h"
#include "app/pos/SaleLookup.h"
#include "app/pos/ScanResult.h"
#include "app/pos/TillAfterSaleSteps.h"
#include "app/pos/TillLayoutPrefs.h"
#include "app/pos/TillProductStore.h"
#include "app/pos/TileOfferText.h"
#include "app/pos/TillProduct.h"
#include "app/pos/TillSession.h"
#include "app/pos/AfterSaleSequence.h"
#include "app/catalog/ui/ProductFormDialog.h"
#include "app/pos/TillGridFilter.h"
#include "app/pos/ui/CartBody.h"
#include "app/pos/ui/CartResizeHandle.h"
#include "app/pos/ui/CartFooter.h"
#include "app/pos/ui/FloatingPayButton.h"
#include "app/pos/ui/CartLineRow.h"
#include "app/pos/ui/ProductPictureCache.h"
#include "app/pos/CartLineText.h"
#include "app/pos/ui/HeldSalesDialog.h"
#include "app/pos/ui/HoldSaleDialog.h"
#include "app/pos/ui/LineEditDialog.h"
#include "app/pos/ui/ModernUnitPicker.h"
#include "app/pos/ui/ModernVariantPicker.h"
#include "app/pos/ui/ProductGrid.h"
#include "app/pos/ui/ProductTileModel.h"
#include "app/pos/ui/RecentInvoicesDialog.h"
#include "app/pos/ui/SaleNoteDialog.h"
#include "app/pos/ui/ShortcutListDialog.h"
#include "app/pos/ui/SaleHeaderFields.h"
#include "app/pos/ui/TablesDialog.h"
#include "app/pos/ui/TillButtons.h"
#include "app/pos/ui/TillFiltersDialog.h"
#include "app/pos/ui/TillGridPanel.h"
#include "app/pos/ui/TillGridSkeleton.h"
#include "app/pos/ui/TillStyle.h"
#include "app/rules/Formatting.h"
#include "app/shell/KeyboardShortcuts.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/Route.h"
#include "app/shell/SettingStore.h"
#include "app/shell/AuthStore.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ShortcutListener.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/operations/ShiftStore.h"
#include "app/shell/ui/SearchInput.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Measured on the whole window, not on this page: from this width on the till fits the window and
// its panels scroll, below it the page scrolls.
constexpr int kWideScreen = 1280;
constexpr int kSmallGridHeight = 420;
// Used for the table head and for the rows under it alike; unequal margins would shift the
// headings off their columns.
constexpr int kTableListMargin = 4;

bool isPayAction(const QString &action)
{
    // The prefix is four characters long, which the mid(4) calls rely on: "pay_cash" would yield
    // the method "cash".
    return action.startsWith(QLatin1String("pay_"));
}

// A column that scrolls up and down only, showing its panel's ground through it.
QScrollArea *columnScroll(const QString &name, QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // After setWidget, which turns the content's own fill on.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// The grid's tile of a line: a variant's parent, else the product itself.
qint64 tileId(const CartLine &line)
{
    return line.parentId.isNull() ? line.productId : line.parentId.toLongLong();
}

} // namespace

TillPage::TillPage(PageSession &session, QWidget *parent)
    : QWidget(parent), m_session(session), m_till(new TillSession(session, this)), m_pictures(new ProductPictureCache(this))
{
    setObjectName(QStringLiteral("tillPage"));
    TillStyle::apply(this);
    m_layoutMode = TillLayoutPrefs(session.localStorage()).layoutMode();

    m_panels = new QHBoxLayout(this);
    m_panels->setContentsMargins(0, 0, 0, 0);
    m_panels->setSpacing(12);
    m_gridPanel = new TillGridPanel(session, *m_till, [this](const QString &code) { return handleScan(code); });
    m_grid = m_gridPanel->grid();
    m_search = m_gridPanel->search();
    m_camera = m_gridPanel->camera();
    connect(m_gridPanel, &TillGridPanel::shortcutsRequested, this, &TillPage::openShortcutList);
    connect(m_gridPanel, &TillGridPanel::filtersRequested, this, &TillPage::openFilters);
    connect(m_gridPanel, &TillGridPanel::columnsChosen, this, &TillPage::setGridColumns);
    connect(m_gridPanel, &TillGridPanel::layoutModeChosen, this, &TillPage::setLayoutMode);
    connect(m_gridPanel, &TillGridPanel::createProductRequested, this, &TillPage::createProductFromSearch);
    connect(m_gridPanel, &TillGridPanel::productActivated, this, &TillPage::activateProduct);
    m_cartPanel = buildCartPanel();
    m_footerPanel = buildFooterPanel();
    m_panels->addWidget(m_gridPanel, 1);
    m_panels->addWidget(m_cartPanel);
    m_panels->addWidget(m_footerPanel);
    // Needs all three panels and the footer to exist. It runs once more below, when the key hints
    // have been collected, because it is what passes them to the footer.
    placePanels();

    TillProductStore &store = m_till->products();
    connect(&store, &TillProductStore::filterChanged, this, [this] {
        m_grid->reload();
        m_gridPanel->refreshHeader();
    });
    connect(&store, &TillProductStore::productsChanged, this, [this] {
        m_grid->reload();
        m_gridPanel->refreshHeader();
    });
    connect(&store, &TillProductStore::loadingChanged, m_gridPanel, &TillGridPanel::refreshHeader);
    // update() merely schedules a paint, so the picture cache emptied by the next connection is
    // already clear when the tiles are drawn.
    connect(&store, &TillProductStore::imagesChanged, m_grid->viewport(), qOverload<>(&QWidget::update));
    connect(&store, &TillProductStore::imagesChanged, m_pictures, &ProductPictureCache::clear);
    connect(&store, &TillProductStore::listsChanged, m_gridPanel, &TillGridPanel::rebuildCategoryChips);
    connect(m_till, &TillSession::changed, this, &TillPage::refreshCart);
    m_grid->tiles()->setOfferText([this](const TillProduct &product) {
        return tileOfferText(product, m_till->cart().cartOffers(), [](double value) { return formatMoney(value); });
    });
    connect(m_footer, &CartFooter::payRequested, this, &TillPage::pay);

    const SettingStore &settings = session.settings();
    m_shortcuts = new ShortcutListener(
        [&settings] { return settings.keyboardShortcuts(); },
        [this, &settings](const QString &action) {
            // An action gets through only if it is known, belongs to the "pos" scope and is
            // available under the current settings. The settings are captured by reference, so
            // they must outlive this listener.
            const ShortcutAction *info = shortcuts::actionByKey(action);
            if (!info || QLatin1String(info->scope) != QLatin1String("pos") || !shortcuts::isAvailable(settings, action))
                return false;
            // A payment key pays even over an open dialog; every other key waits for it to close.
            return isPayAction(action) || !dialogOpen();
        },
        this, this);
    connect(m_shortcuts, &ShortcutListener::activated, this, &TillPage::runAction);
    // Collected once, while the page is built, and keyed by the bare method: a combo for
    // "pay_cash" would be stored under "cash". Actions without a combo get no hint.
    for (const auto &[action, combo] : settings.keyboardShortcuts())
        if (isPayAction(action) && !combo.isEmpty())
            m_keyHints.insert(action.mid(4), shortcuts::displayShortcut(combo));
    placePanels();

    // Watches the key events of the whole application, since a scanner types into whichever widget
    // has the focus. handleKey() needs the session, which exists by now.
    qApp->installEventFilter(this);
    // The session's scanner has no window of its own to open, so the page supplies the picker. The
    // camera closes first, so that it does not keep reading codes behind the picker.
    m_till->scanner().setVariantPickerOpener([this](const SaleProduct &variationParent) {
        if (m_camera)
            m_camera->close();
        auto *picker = new ModernVariantPicker(*m_till, variationParent, this);
        m_dialogs.append(picker);
        picker->open();
    });

    try {
        m_till->open();
        m_till->products().loadProductImages();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    // refreshFloatingPay() shows nothing before this is set; signals sent during the loading above
    // can already reach it through refreshCart().
    m_loaded = true;
    if (DashboardLayout *layout = frame()) {
        // Built on the dashboard frame rather than on this page, so it can float over the scrolled
        // content; the destructor therefore deletes it by hand.
        m_floatingPay = new FloatingPayButton(layout);
        connect(m_floatingPay, &QPushButton::clicked, this, [this] {
            if (DashboardLayout *up = frame())
                up->scrollArea()->ensureWidgetVisible(m_footer->paymentBlock(), 0, 16);
        });
        connect(layout->scrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, this, &TillPage::refreshFloatingPay);
        connect(layout, &DashboardLayout::bottomInsetChanged, this, &TillPage::refreshFloatingPay);
    }
    connect(m_footer->headerFields(), &SaleHeaderFields::manageTablesRequested, this, &TillPage::openTables);
    session.store<ShiftStore>();
    // Put off to the event loop, so that it runs after the constructor has returned and create()
    // has placed the page in its frame.
    QTimer::singleShot(0, this, [this] {
        m_session.store<ShiftStore>().requireActive([](bool) {});
        m_search->setFocus();
    });
}

TillPage::~TillPage()
{
    qApp->removeEventFilter(this);
    delete m_floatingPay;
}

// Searches the parents upwards and gives null when the page stands outside a dashboard frame, so
// callers test the result; without a frame there is no floating key and no page scrolling to
// steer.
DashboardLayout *TillPage::frame() const
{
    for (QWidget *up = parentWidget(); up; up = up->parentWidget())
        if (auto *layout = qobject_cast<DashboardLayout *>(up))
            return layout;
    return nullptr;
}

bool TillPage::isWideScreen() const
{
    return window()->width() >= kWideScreen;
}

bool TillPage::isSmallScreen() const
{
    return BarcodeScanButton::isSmallScreen(this);
}

QWidget *TillPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t(QStringLiteral("Home")), t(QStringLiteral("POS"))});
    // The frame is passed as the parent and not just set afterwards: the constructor already calls
    // frame() to build the floating key, and finds it only through the parent chain.
    frame->setContent(new TillPage(session, frame));
    return frame;
}

TillGridSkeleton *TillPage::gridSkeleton() const
{
    return m_gridPanel->skeleton();
}

QPushButton *TillPage::addProductButton() const
{
    return m_gridPanel->addProductButton();
}

QWidget *TillPage::buildCartPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("tillCartPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    m_cartColumn = new QVBoxLayout(panel);
    m_cartColumn->setContentsMargins(0, 10, 0, 0);
    m_cartColumn->setSpacing(6);

    auto *head = new QHBoxLayout;
    head->setContentsMargins(12, 0, 12, 0);
    head->setSpacing(6);
    m_itemsCount = new QLabel;
    m_itemsCount->setObjectName(QStringLiteral("tillCartHeader"));
    head->addWidget(m_itemsCount);
    head->addStretch();
    m_heldButton = TillButtons::header(QStringLiteral("clock"), QString(), t("Held Sales"));
    m_holdButton = TillButtons::header(QStringLiteral("bookmark"), t("Hold"));
    m_noteButton = TillButtons::header(QStringLiteral("note"), QString(), t("Note"));
    m_recentButton = TillButtons::header(QStringLiteral("receipt"), QString(), t("Latest invoices"));
    m_clearButton = TillButtons::header(QStringLiteral("trash"), QString(), t("Clear"));
    for (QPushButton *button : {m_heldButton, m_holdButton, m_noteButton, m_recentButton, m_clearButton})
        head->addWidget(button);
    connect(m_heldButton, &QPushButton::clicked, this, &TillPage::openHeldSales);
    connect(m_holdButton, &QPushButton::clicked, this, &TillPage::holdSale);
    connect(m_noteButton, &QPushButton::clicked, this, &TillPage::openNote);
    connect(m_recentButton, &QPushButton::clicked, this, &TillPage::openRecentInvoices);
    connect(m_clearButton, &QPushButton::clicked, this, &TillPage::confirmClear);
    m_cartColumn->addLayout(head);

    m_cartHead = CartLineRow::createTableHead(kTableListMargin);
    m_cartListBox = new QWidget;
    m_cartListBox->setObjectName(QStringLiteral("tillCartListBox"));
    auto *listColumn = new QVBoxLayout(m_cartListBox);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    listColumn->addWidget(m_cartHead);

    m_cartList = new QWidget;
    m_cartRowsLayout = new QVBoxLayout(m_cartList);
    m_cartRowsLayout->setContentsMargins(kTableListMargin, 0, kTableListMargin, 0);
    m_cartRowsLayout->setSpacing(0);
    m_cartEmpty = new QLabel(t("Cart is empty"));
    m_cartEmpty->setObjectName(QStringLiteral("tillEmpty"));
    m_cartEmpty->setAlignment(Qt::AlignCenter);
    m_cartRowsLayout->addWidget(m_cartEmpty, 1);
    m_cartRowsLayout->addStretch();
    m_cartScroll = columnScroll(QStringLiteral("tillCartList"), m_cartList);
    listColumn->addWidget(m_cartScroll, 1);

    m_banner = new QLabel;
    m_banner->setObjectName(QStringLiteral("tillBanner"));
    m_banner->setWordWrap(true);
    m_banner->hide();
    m_cartColumn->addWidget(m_banner);

    m_footer = new CartFooter(*m_till);
    // The footer starts out with the cart body. placePanels() moves it to the footer column for
    // three panels and has the body adopt it again otherwise, so one widget serves both layouts.
    m_cartBody = new CartBody(m_session.localStorage(), m_cartListBox, m_footer);
    m_cartColumn->addWidget(m_cartBody, 1);
    return panel;
}

QWidget *TillPage::buildFooterPanel()
{
    // The three-panel footer column scrolls by itself, so the payment keys stay reachable
    // however many fields and hints the footer shows.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("tillFooterPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 4, 0, 4);
    auto *holder = new QWidget;
    m_footerColumn = new QVBoxLayout(holder);
    m_footerColumn->setContentsMargins(0, 0, 0, 0);
    m_footerColumn->addStretch();
    m_footerScroll = columnScroll(QStringLiteral("tillFooterScroll"), holder);
    column->addWidget(m_footerScroll);
    return panel;
}

// Decides the layout from window width, screen size and saved mode. Three panels need a wide
// window; on a narrower one the saved "3" is kept but shown as two panels. Small screens stack the
// grid and the cart instead.
void TillPage::placePanels()
{
    const bool wide = isWideScreen();
    const bool small = isSmallScreen();
    const bool three = m_layoutMode == QLatin1String("3") && wide;
    if (three) {
        // Moves the footer only if it is still in the cart body, as a repeated call would
        // otherwise insert it again. Index 0 puts it above the column's stretch.
        if (m_cartBody->holdsFooter()) {
            m_footerColumn->insertWidget(0, m_footer);
            m_footer->show();
        }
        m_footerPanel->show();
        // The footer has a fixed width and the cart takes a quarter within limits: a page 1600
        // wide gives 400, one of 1280 gives 360 rather than 320, and the grid gets the rest.
        m_footerPanel->setFixedWidth(384);
        // Wide enough for a line's stepper, total and remove key side by side.
        m_cartPanel->setFixedWidth(std::clamp(width() / 4, 360, 440));
    } else {
        // Taken out of the column's layout first, then handed to the body, so that two layouts do
        // not manage the same widget.
        if (!m_cartBody->holdsFooter()) {
            m_footerColumn->removeWidget(m_footer);
            m_cartBody->adoptFooter();
        }
        m_footerPanel->hide();
        // Side by side, 42 percent of the page is held between 400 and 600: a width of 900 gives
        // 400 instead of 378, and 1500 gives 600 instead of 630.
        if (small) {
            // Undoes the fixed width of an earlier call, which would otherwise keep a stacked cart
            // narrower than the page.
            m_cartPanel->setMinimumWidth(0);
            m_cartPanel->setMaximumWidth(QWIDGETSIZE_MAX);
        } else {
            // The cart's lines and footer fields side by side need the width more than a
            // grid of large tiles does.
            m_cartPanel->setFixedWidth(std::clamp(int(width() * 0.42), 400, 600));
        }
    }
    // Small screens stack the grid over the cart and let the page scroll.
    m_panels->setDirection(small ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_gridPanel->setMinimumHeight(small ? kSmallGridHeight : 0);
    setCardLines(three || small);
    const bool overlay = wide && !three;
    m_cartBody->setMode(overlay ? CartBody::Mode::Overlay : CartBody::Mode::Stacked);
    // Overlay mode keeps the handle's height free below the list, so the handle does not cover the
    // last line.
    m_cartListBox->layout()->setContentsMargins(0, 0, 0, overlay ? m_cartBody->handle()->height() : 0);
    fitCartListToLines();
    // The payment keys name their shortcuts where there is a keyboard to press them.
    const QMap<QString, QString> hints = small ? QMap<QString, QString>() : m_keyHints;
    if (hints != m_shownKeyHints) {
        m_shownKeyHints = hints;
        m_footer->setKeyHints(hints);
    }
    // A phone's width and the footer's own column: the fields one a row (the column's
    // payment keys two a row, beside their key names); there and in a cart column of its
    // own, the cart's header keys as icons.
    const bool narrowCart = small || three;
    m_footer->headerFields()->arrange(narrowCart ? 1 : 2);
    m_footer->setKeysPerRow(three ? 2 : 3);
    // The two-panel cart list takes its height from the footer: the footer keeps compact.
    m_footer->setSideBySide(!narrowCart);
    m_holdButton->setText(narrowCart ? QString() : t("Hold"));
    // Set before refreshHeldButton(), which reads it to choose the button's text and minimum
    // width.
    m_narrowCart = narrowCart;
    refreshHeldButton();
    for (QPushButton *button : {m_heldButton, m_holdButton, m_noteButton, m_recentButton, m_clearButton})
        button->setMaximumWidth(narrowCart ? 44 : QWIDGETSIZE_MAX);

    TillLayoutPrefs prefs(m_session.localStorage());
    m_gridPanel->arrange(small, small ? prefs.gridColumnsMobile() : prefs.gridColumns(), m_layoutMode);
    refreshFloatingPay();
}

void TillPage::setCardLines(bool cards)
{
    if (cards == m_cardLines)
        return;
    m_cardLines = cards;
    // Cards stand apart from each other; table rows meet at their rules under the column heads.
    m_cartRowsLayout->setContentsMargins(cards ? QMargins(8, 6, 8, 6) : QMargins(kTableListMargin, 0, kTableListMargin, 0));
    m_cartRowsLayout->setSpacing(cards ? 8 : 0);
    m_cartHead->setVisible(!cards && !m_rows.isEmpty());
    for (CartLineRow *row : std::as_const(m_rows))
        row->setArrangement(cards ? CartLineRow::Arrangement::Card : CartLineRow::Arrangement::Table);
}

QString TillPage::lineImage(const CartLine &line) const
{
    if (const QString own = line.image.toString(); !own.isEmpty())
        return own;
    // A line read without a picture of its own takes its tile's.
    const TillProduct *tile = m_till->products().product(tileId(line));
    return tile ? tile->image : QString();
}

void TillPage::fitCartListToLines()
{
    // Where the page scrolls, the cart list is as tall as its lines; where the till fits the
    // window, the list scrolls by itself.
    const bool pageScrolls = !isWideScreen();
    // Rows just added or removed might otherwise be missing from the size hint.
    m_cartRowsLayout->activate();
    // On a scrolling page, lines needing 300 pixels get 300 and a cart needing 60 still gets 120;
    // 0 lifts the floor so that the list can shrink and scroll.
    const int wanted = pageScrolls ? std::max(120, m_cartList->sizeHint().height()) : 0;
    if (m_cartScroll->minimumHeight() == wanted)
        return;
    m_cartScroll->setMinimumHeight(wanted);
    // The body lays out its two parts by hand: tell the panel its size changed now.
    m_cartListBox->layout()->activate();
    m_cartBody->updateGeometry();
}

void TillPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanels();
    // The till fits the window on wide screens: no page scrolling, its panels scroll.
    if (window() && isWideScreen()) {
        const int top = mapTo(window(), QPoint(0, 0)).y();
        // Reaches from the page's top to 24 pixels above the window's lower edge: a window 900
        // high with the page at 80 gives 796. Very low windows get the floor of 360. The resize
        // this causes works out the same height again as long as the top does not move, so it
        // settles.
        setFixedHeight(std::max(360, window()->height() - top - 24));
    } else {
        // Lifts the limits that setFixedHeight() set, or the page would keep its old height when
        // the window gets narrower.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void TillPage::setLayoutMode(const QString &mode)
{
    TillLayoutPrefs prefs(m_session.localStorage());
    prefs.setLayoutMode(mode);
    // Read back instead of taking `mode`, so the page follows what the preferences actually hold.
    m_layoutMode = prefs.layoutMode();
    placePanels();
}

void TillPage::setGridColumns(int columns)
{
    TillLayoutPrefs prefs(m_session.localStorage());
    const bool small = isSmallScreen();
    // Stored under the present screen size, so a choice made on a small screen leaves the other
    // count alone.
    prefs.setGridColumns(columns, small);
    m_grid->setColumns(small ? prefs.gridColumnsMobile() : prefs.gridColumns());
    placePanels();
}

// Brings the whole cart view in line with the session after a change. Row widgets are kept and
// refilled by position: a cart going from 5 lines to 3 drops the last two rows and gives the
// remaining three new contents. What is derived from the lines follows, and cartPainted comes
// last, when it is all in place.
void TillPage::refreshCart()
{
    const Cart &cart = m_till->cart();
    const int count = int(cart.lines().size());
    while (m_rows.size() > count)
        delete m_rows.takeLast();
    const SettingStore &settings = m_session.settings();
    // The invoice's "offer" column also names the offer beside the line's name.
    const bool showOffer = settings.invoiceOptions().value(QStringLiteral("columns")).toObject().value(QStringLiteral("offer")).toBool();
    const bool showPlan = settings.allowInstallmentPlans();
    while (m_rows.size() < count) {
        auto *row = new CartLineRow(*m_pictures, m_cartList);
        row->setArrangement(m_cardLines ? CartLineRow::Arrangement::Card : CartLineRow::Arrangement::Table);
        connect(row, &CartLineRow::editRequested, this, &TillPage::openLineDialog);
        connect(row, &CartLineRow::removeRequested, this, [this](int index) { m_till->removeLine(index); });
        connect(row, &CartLineRow::quantityChanged, this, [this](int index, double quantity) {
            // Waits for the event loop: changing the quantity can lead back to refreshCart(), and
            // the row should have finished its own signal by then.
            QTimer::singleShot(0, this, [this, index, quantity] { m_till->setQuantity(index, quantity); });
        });
        // Placed by row count, which is ahead of the empty label and the stretch that close the
        // layout.
        m_cartRowsLayout->insertWidget(int(m_rows.size()), row);
        row->setVisible(true);
        m_rows.append(row);
    }
    for (int i = 0; i < count; ++i)
        m_rows[i]->setLine(cart, i, CartLineText::of(cart, i, showOffer, showPlan), lineImage(cart.lines().at(i)));
    m_cartEmpty->setVisible(count == 0);
    m_cartHead->setVisible(count > 0 && !m_cardLines);
    // The list's new height now, so the scroll to the new last line lands on it.
    m_cartRowsLayout->activate();
    double items = 0;
    QHash<qint64, double> perProduct;
    for (const CartLine &line : cart.lines()) {
        items += line.quantity;
        // Variants share their parent's tile, so 2 of one and 1 of another add up to 3 on it.
        perProduct[tileId(line)] += line.quantity;
    }
    m_itemsCount->setText(t("{n} items", {{"n", formatQuantity(items)}}));
    m_clearButton->setVisible(count > 0);
    m_noteButton->setText(cart.pos().notes.toString().isEmpty() ? QString() : QStringLiteral("•"));
    refreshHeldButton();
    m_grid->tiles()->setWholesale(cart.customerPricing().wholesale);
    m_grid->tiles()->setCartQuantities(perProduct);
    m_footer->refresh();
    fitCartListToLines();
    refreshFloatingPay();
    showBelowCost();
    emit cartPainted();
}

void TillPage::showBelowCost()
{
    Cart &cart = m_till->cart();
    // Notices are taken from the cart even with the camera open, but then pass without a toast,
    // like the refusals in handleScan().
    for (const BelowCostNotice &notice : cart.takeBelowCostNotices()) {
        if (m_camera->isOpen())
            continue;
        ToastService::current().warn(t("Below stock cost"),
                                     notice.productName + QStringLiteral(": ") +
                                         t("The price is below what this stock cost. Total cost: {cost}",
                                           {{"cost", formatMoney(notice.totalCost)}}),
                                     4000);
    }
    // One question at a time: while a dialog stands, later alerts wait in the cart.
    if (m_belowCostDialog || cart.belowCostAlerts().isEmpty())
        return;
    const BelowCostAlert &alert = cart.belowCostAlerts().first();
    QStringList names;
    for (qint64 serial : alert.serials)
        for (const CartLine &line : cart.lines())
            if (line.serial == serial)
                names.append(line.productName);
    ConfirmOptions options;
    options.header = t("Below stock cost");
    options.message = t("The customer's last price is below what the stock cost for: {names}. Total cost: {cost}",
                        {{"names", names.join(QStringLiteral("، "))}, {"cost", formatMoney(alert.totalCost)}});
    options.icon = QStringLiteral("exclamation-triangle");
    options.rejectLabel = t("Use Product Price");
    options.acceptLabel = t("Continue anyway");
    // Only "Use Product Price" goes back to the list price; Escape or closing keeps the prices.
    auto productPrice = std::make_shared<bool>(false);
    ConfirmDialog *dialog = ConfirmDialog::ask(this, options, {}, {});
    // `pressed` comes before the click that closes the dialog, so the flag is already set when
    // `finished` is handled.
    if (auto *reject = dialog->findChild<QPushButton *>(QStringLiteral("rejectButton")))
        connect(reject, &QPushButton::pressed, dialog, [productPrice] { *productPrice = true; });
    connect(dialog, &QDialog::finished, this, [this, productPrice](int) {
        m_belowCostDialog = nullptr;
        // Index 0 is the alert just answered: the dialog was built from first(), and
        // m_belowCostDialog kept a second one from opening meanwhile.
        m_till->cart().resolveBelowCostAlert(0, !*productPrice);
        // The next alert, if any, after this dialog has gone.
        QTimer::singleShot(0, this, [this] { m_till->cartEdited(); });
    });
    m_belowCostDialog = dialog;
    m_dialogs.append(dialog);
}

ScanResult TillPage::handleScan(const QString &code)
{
    // Counts quantities rather than lines, so a second scan of the same article, raising its line
    // from 1 to 2, is seen as an addition.
    const auto itemCount = [this] {
        double items = 0;
        for (const CartLine &line : m_till->cart().lines())
            items += line.quantity;
        return items;
    };
    const double before = itemCount();
    const ScanResult result = m_till->scan(code);
    // While the camera is open its own result list tells the cashier; no toasts over it.
    if (!result.ok && !m_camera->isOpen())
        ToastService::current().warn(result.summary, result.message, result.toastMs);
    // A code that added to the cart ends the search (a variation parent only opened its picker).
    if (result.ok && itemCount() != before) {
        if (!m_search->text().isEmpty())
            m_search->clear();
        scrollCartToEnd();
    }
    return result;
}

void TillPage::scrollCartToEnd()
{
    // Deferred so that the scroll bar has the range for the new line; read at once, the maximum
    // could still be the old one.
    QTimer::singleShot(0, this, [this] { m_cartScroll->verticalScrollBar()->setValue(m_cartScroll->verticalScrollBar()->maximum()); });
}

bool TillPage::paymentInView() const
{
    const DashboardLayout *layout = frame();
    QWidget *block = m_footer->paymentBlock();
    if (!layout || !block->isVisible())
        return false;
    const QWidget *viewport = layout->scrollArea()->viewport();
    // In viewport coordinates, a block scrolled away lies outside the rectangle. A visible edge is
    // enough: in a viewport 700 high, a block starting at 690 counts as in view and one at 700
    // does not.
    const QRect shown(block->mapTo(viewport, QPoint(0, 0)), block->size());
    return shown.intersects(viewport->rect());
}

void TillPage::refreshFloatingPay()
{
    if (!m_floatingPay)
        return;
    // All four must hold: the page is loaded, the screen small, the cart filled and the real
    // payment keys out of sight. The total and the position are refreshed only in that case.
    const bool wanted = m_loaded && isSmallScreen() && !m_till->cart().isEmpty() && !paymentInView();
    if (wanted) {
        m_floatingPay->setTotal(formatMoney(m_till->cart().totalDue()));
        m_floatingPay->place(frame() ? frame()->bottomInset() : 0);
    }
    m_floatingPay->setVisible(wanted);
}

// A variation parent opens the variant picker and a product with units the unit picker; both need
// the row that SaleLookup finds, and without one nothing opens. Other products go straight into
// the cart, and a refusal is shown with the reason that addProduct() fills in.
void TillPage::activateProduct(qint64 productId)
{
    const TillProduct *product = m_till->products().product(productId);
    if (!product)
        return;
    if (product->isVariation()) {
        if (const std::optional<SaleProduct> row = SaleLookup::findById(productId)) {
            auto *picker = new ModernVariantPicker(*m_till, *row, this);
            m_dialogs.append(picker);
            picker->open();
        }
        return;
    }
    if (product->unitsCount > 0) {
        if (const std::optional<SaleProduct> row = SaleLookup::findById(productId)) {
            auto *picker = new ModernUnitPicker(*m_till, *row, this);
            m_dialogs.append(picker);
            picker->open();
        }
        return;
    }
    QString refusal;
    if (m_till->addProduct(productId, &refusal))
        scrollCartToEnd();
    else
        ToastService::current().warn(t("Out of stock"), refusal, 2000);
}

void TillPage::pay(const QString &method)
{
    m_footer->commitTyping();
    // The outcome arrives through a callback. Only a completed sale scrolls the page to the top
    // and returns the focus to the search; a refused or failed one leaves the view where it is,
    // and Ignored stays silent.
    m_till->pay(method, [this](const PaymentOutcome &outcome) {
        switch (outcome.kind) {
        case PaymentOutcome::Kind::Completed:
            ToastService::current().success(t("Success Proccess"), outcome.message, 4000);
            if (DashboardLayout *layout = frame())
                layout->scrollArea()->verticalScrollBar()->setValue(0);
            m_search->setFocus();
            break;
        case PaymentOutcome::Kind::Refused:
            ToastService::current().warn(t("Rejected Proccess"), outcome.message, 3000);
            break;
        case PaymentOutcome::Kind::Failed:
            ToastService::current().error(t("Rejected Proccess"), outcome.message, 4000);
            break;
        case PaymentOutcome::Kind::Ignored:
            break;
        }
    });
}

void TillPage::reprintLast()
{
    if (m_till->lastSaleId() <= 0) {
        ToastService::current().info(t("Nothing to print"), t("No invoice has been created yet"), 3000);
        return;
    }
    RecentInvoicesDialog::reprint(m_session, m_till->lastSaleId());
}

bool TillPage::dialogOpen() const
{
    // A QPointer turns null when its dialog is deleted, so old entries are skipped without being
    // removed. The modal check also catches dialogs that are not in the list.
    for (const QPointer<QWidget> &dialog : m_dialogs)
        if (dialog && dialog->isVisible())
            return true;
    return QApplication::activeModalWidget() != nullptr;
}

void TillPage::runAction(const QString &action)
{
    if (dialogOpen() && !isPayAction(action))
        return;
    if (dialogOpen())
        return;
    if (action == QLatin1String("focus_search")) {
        m_search->setFocus();
        m_search->selectAll();
    } else if (action == QLatin1String("clear_cart")) {
        confirmClear();
    } else if (action == QLatin1String("hold_sale")) {
        holdSale();
    } else if (action == QLatin1String("held_sales")) {
        openHeldSales();
    } else if (action == QLatin1String("recent_invoices")) {
        openRecentInvoices();
    } else if (action == QLatin1String("manage_tables")) {
        openTables();
    } else if (action == QLatin1String("new_customer")) {
        m_footer->headerFields()->openQuickCreate(QStringLiteral("customer"));
    } else if (action == QLatin1String("print_last_invoice")) {
        reprintLast();
    } else if (isPayAction(action)) {
        pay(action.mid(4));
    }
}

void TillPage::openTables()
{
    // Reached from the shortcut and from the footer's field, so the setting and the open-dialog
    // rule are checked here for both.
    if (!m_session.settings().allowTables() || dialogOpen())
        return;
    auto *dialog = new TablesDialog(*m_till, this);
    m_dialogs.append(dialog);
    dialog->open();
}

void TillPage::createProductFromSearch()
{
    if (!m_session.settings().allowPosCreateProduct() || !m_session.auth().hasPermission(QStringLiteral("products.create")))
        return;
    auto *dialog = new ProductFormDialog(m_session, {std::nullopt, m_search->text().trimmed(), {}}, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ProductFormDialog::saved, this, [this](qint64 id) {
        // The form closes after `saved`; the tile's picker or toast comes after it.
        QTimer::singleShot(0, this, [this, id] { productCreated(id); });
    });
    m_dialogs.append(dialog);
    dialog->open();
}

void TillPage::productCreated(qint64 productId)
{
    // Clearing the field also resets the store's search, which might hide the new product's tile.
    m_search->clear();
    TillProductStore &store = m_till->products();
    try {
        // The new product is read into the store first, then the lists, which may have gained an
        // entry, and the pictures. After an error the method stops, since the store may not know
        // the product.
        store.refreshProducts({productId});
        store.loadLists();
        store.loadProductImages();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
        return;
    }
    // Another branch's product, or one kept in stock with none yet, has no tile here.
    const TillProduct *product = store.product(productId);
    // Tested against an empty filter and not the one now chosen, so a selected category or brand
    // does not make the product count as unavailable.
    if (!product || !TillGridFilter().shows(*product)) {
        ToastService::current().warn(t("Not Found"), t("The new product is not available at this point of sale"), 3000);
        return;
    }
    activateProduct(productId);
}

void TillPage::openLineDialog(int index)
{
    auto *dialog = new LineEditDialog(*m_till, index, this);
    // Listed like the page's other dialogs, so that dialogOpen() sees it and scanned keys do not
    // act behind it.
    m_dialogs.append(dialog);
    dialog->open();
}

void TillPage::openNote()
{
    auto *dialog = new SaleNoteDialog(m_till->cart().pos().notes.toString(), this);
    connect(dialog, &SaleNoteDialog::saved, this, [this](const QString &text) { m_till->setNote(text); });
    m_dialogs.append(dialog);
    dialog->open();
}

void TillPage::openRecentInvoices()
{
    auto *dialog = new RecentInvoicesDialog(m_session, this);
    m_dialogs.append(dialog);
    dialog->open();
}

void TillPage::openShortcutList()
{
    auto *dialog = new ShortcutListDialog(m_session, this);
    m_dialogs.append(dialog);
    dialog->open();
}

void TillPage::openFilters()
{
    auto *dialog = new TillFiltersDialog(m_session, m_till->products(), this);
    m_dialogs.append(dialog);
    dialog->open();
}

void TillPage::confirmClear()
{
    if (m_till->cart().isEmpty())
        return;
    ConfirmOptions options;
    options.header = t("Danger Zone");
    options.message = t("Clear the current cart?");
    options.acceptLabel = t("Clear");
    options.danger = true;
    options.icon = QStringLiteral("exclamation-triangle");
    // The cart is cleared in the callback, thus only after the question is accepted.
    m_dialogs.append(ConfirmDialog::ask(this, options, [this] { m_till->clearCart(); }));
}

void TillPage::holdSale()
{
    if (m_till->cart().isEmpty())
        return;
    auto *dialog = new HoldSaleDialog(this, TillSession::customerName(m_till->cart().pos().customerId));
    connect(dialog, &HoldSaleDialog::held, this, [this](const QString &label) {
        if (m_till->hold(label))
            ToastService::current().success(t("Sale held"), {}, 2000);
    });
    m_dialogs.append(dialog);
    dialog->open();
}

void TillPage::refreshHeldButton()
{
    const qsizetype held = m_till->heldSales().list().size();
    m_heldButton->setVisible(held > 0);
    const QString count = QStringLiteral("(") + QString::number(held) + QStringLiteral(")");
    // Text first, then the minimum width, because the size hint is worked out from the text. Three
    // held sales read "Held (3)", or just "3" in a narrow cart.
    m_heldButton->setText(m_narrowCart ? QString::number(held) : t("Held") + QLatin1Char(' ') + count);
    // Its count must not be cut off by the other header keys.
    m_heldButton->setMinimumWidth(m_narrowCart ? 0 : m_heldButton->sizeHint().width());
}

void TillPage::openHeldSales()
{
    auto *dialog = new HeldSalesDialog(*m_till, this);
    m_dialogs.append(dialog);
    dialog->open();
}

void TillPage::showQuickQuantity()
{
    // Shows the digits typed so far for the cart's last line, with 0 before the first digit; the
    // banner goes away when the entry has closed. handleKey() calls this after each key given to
    // the entry.
    QuickQuantityEntry &quick = m_till->quickQuantity();
    if (!quick.isOpen()) {
        m_banner->hide();
        return;
    }
    const Cart &cart = m_till->cart();
    const QString name = cart.isEmpty() ? t("Cart is empty") : cart.lines().last().productName;
    m_banner->setText(t("Set quantity") + QStringLiteral(" — ") + name + QStringLiteral(":  ") +
                      (quick.digits().isEmpty() ? QStringLiteral("0") : quick.digits()) + QStringLiteral("   ·   ") +
                      t("Press Enter to apply"));
    m_banner->show();
}

bool TillPage::eventFilter(QObject *watched, QEvent *event)
{
    // The floating "Pay" keeps to the bottom of the frame it floats over.
    if (event->type() == QEvent::Resize && m_floatingPay && watched == m_floatingPay->parentWidget())
        refreshFloatingPay();
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only keys aimed at this page's window, not at a dialog above it.
    if (!widget || widget->window() != window() || dialogOpen())
        return QWidget::eventFilter(watched, event);
    // Once per press: an unhandled press travels up the parent chain and passes the
    // application's filters again at each parent on the way. Qt builds every press in the same
    // place, so its address alone does not tell the next press (the first key after a dialog
    // closed or a button took the focus, sent to an ancestor of the last one's widget) from
    // this one going on up: only the same event at the direct parent, with the same key and
    // time stamp, is this press again.
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool propagated = event == m_lastKeyEvent && m_lastKeyTarget && widget == m_lastKeyTarget->parentWidget() &&
                            key->key() == m_lastKey && key->timestamp() == m_lastKeyStamp;
    m_lastKeyEvent = event;
    m_lastKeyTarget = widget;
    m_lastKey = key->key();
    m_lastKeyStamp = key->timestamp();
    if (propagated)
        return QWidget::eventFilter(watched, event);
    // A key that handleKey() uses stops here; returning true keeps it from the focused widget.
    return handleKey(static_cast<QKeyEvent *>(event)) || QWidget::eventFilter(watched, event);
}

// Offers a key press to its takers in order: an open quantity entry, then + to open one, then
// Enter as the possible end of a scan; other printable characters are only recorded. Returns true
// for a key that is used up. Recording returns false, so the characters of a scan also reach the
// focused field until Enter reveals them as a code.
bool TillPage::handleKey(QKeyEvent *event)
{
    // Shift is left out, as + and capital letters may need it.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QuickQuantityEntry &quick = m_till->quickQuantity();
    if (quick.isOpen()) {
        // Enter, Escape and Backspace are replaced by fixed control characters, so the entry sees
        // the same text for both Enter keys.
        QString text = event->text();
        if (enter)
            text = QStringLiteral("\r");
        else if (event->key() == Qt::Key_Escape)
            text = QStringLiteral("\x1b");
        else if (event->key() == Qt::Key_Backspace)
            text = QStringLiteral("\b");
        const QuickQuantityEntry::KeyOutcome outcome = quick.key(text, m_till->cart());
        if (outcome == QuickQuantityEntry::KeyOutcome::Applied) {
            if (!quick.warning().isEmpty())
                ToastService::current().warn(t("Out of stock"), quick.warning(), 2000);
            m_till->cartEdited();
        }
        showQuickQuantity();
        // PassedOn lets the key go on to the checks below; any other outcome uses it up.
        if (outcome != QuickQuantityEntry::KeyOutcome::PassedOn)
            return true;
    }
    // Auto-repeat is ignored, so holding + down does not open the entry again and again. open() is
    // told whether a field is being edited and whether a scan is running, and the key goes on if
    // it declines.
    if (event->text() == QLatin1String("+") && !event->isAutoRepeat()) {
        if (quick.open(m_till->cart(), ShortcutListener::isEditableFocus(), m_till->keystrokes().scanInProgress())) {
            showQuickQuantity();
            return true;
        }
    }
    if (enter) {
        // The buffer gets the time stamps along with the keys and says whether those before this
        // Enter form a code. Without one, Enter goes on to the focused widget.
        if (const std::optional<QString> code = m_till->keystrokes().enter(event->timestamp())) {
            // A scanned code: whatever the wedge typed into a field goes back out of it, in
            // the digits it typed (the code itself has Western digits).
            if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
                // Only the tail is compared and cut: "tea123" with the code "123" leaves "tea".
                // The digits are converted in a copy, for the comparison alone.
                const QString text = edit->text();
                QString typedTail = text.right(code->size());
                for (QChar &c : typedTail)
                    c = KeystrokeBuffer::asciiDigit(c);
                if (text.size() >= code->size() && typedTail == *code)
                    edit->setText(text.left(text.size() - code->size()));
            }
            handleScan(*code);
            return true;
        }
        return false;
    }
    if (event->text().size() == 1 && event->text().at(0).isPrint())
        m_till->keystrokes().key(event->text(), event->timestamp());
    return false;
}
