/*
 * Builds the home page from the user's permissions, then fills it with figures: first any the
 * store hands back for today's date, then a fresh read. Sections the user may not see are not
 * created, so the code that fills them tests the card or pointer first. load() prepares the read
 * on the page's thread, runs it on a worker and returns through showFigures() or showFailure(),
 * with finishLoad() closing the load either way. A generation number drops results that a newer
 * load has overtaken. The window's width drives the arrangement through reflow(), and a palette
 * change rebuilds the style sheet.
 */
#include "app/reports/ui/DashboardPage.h"

#include "app/core/Clock.h"
#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/reports/DashboardBanner.h"
#include "app/reports/DashboardStore.h"
#include "app/reports/ui/DashboardChart.h"
#include "app/reports/ui/DashboardRepresentatives.h"
#include "app/reports/ui/QuickActions.h"
#include "app/rules/FailureText.h"
#include "app/rules/Formatting.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/MenuIcons.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QtConcurrent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The start-up benchmarks time the first figures on the start-up category.
Q_LOGGING_CATEGORY(lcDashboardStartup, "quvenda.startup", QtWarningMsg)

namespace {

// The object name is what ties a label to its rule in applyStyle() and lets the card code find it
// again. Plain text keeps Qt from reading a product or customer name that contains tags as rich
// text.
QLabel *label(const QString &text, const char *name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    // A Latin name on an Arabic page still starts at the page's leading edge.
    l->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                    (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    return l;
}

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("card"));
    return frame;
}

// An empty or unknown method gets the wallet.
QString methodIcon(const QString &method)
{
    if (method == QLatin1String("cash"))
        return QStringLiteral("money-bill");
    if (method == QLatin1String("card"))
        return QStringLiteral("credit-card");
    if (method == QLatin1String("transfer"))
        return QStringLiteral("arrow-right-arrow-left");
    return QStringLiteral("wallet");
}

// Empties a layout for refilling, going down into nested layouts. Widgets are deleted later, from
// the event loop, while the item is deleted at once; for a nested layout the item is the layout
// itself, so it must be emptied before that delete.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        else if (QLayout *child = item->layout())
            clear(child);
        delete item;
    }
}

} // namespace

DashboardPage::DashboardPage(PageSession &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("dashboardPage"));
    try {
        // Comes before the builders because they read the store's name and whether representatives
        // are allowed.
        session.settings().load();
    } catch (const std::exception &) {
        // The figures' load reports a failure of the database; the page keeps its defaults.
    }
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(16);
    root->addWidget(buildBanner());

    const bool phone = session.tool().isMobileScreen();
    auto *quick = new QuickActions([this](const QString &p) { return m_session.auth().hasPermission(p); }, this);
    connect(quick, &QuickActions::navigate, this, &DashboardPage::go);
    // On a phone the quick actions stand above the cards; otherwise they share the middle row with
    // the chart, at one part to its two.
    if (phone)
        root->addWidget(quick);
    root->addWidget(buildCards());
    if (session.settings().allowRepresentatives() && can("representatives.list")) {
        m_representatives = new DashboardRepresentatives(session, this);
        root->addWidget(m_representatives);
    }

    auto *middle = new QHBoxLayout;
    middle->setSpacing(16);
    if (can("sales.list"))
        middle->addWidget(buildChartCard(), 2);
    if (!phone)
        middle->addWidget(quick, 1);
    root->addLayout(middle);
    // Rows listed here are the ones reflow() can turn into columns.
    m_sections.append(middle);

    if (can("sales.list")) {
        auto *bottom = new QHBoxLayout;
        bottom->setSpacing(16);
        bottom->addWidget(buildRecentSales(), 1);
        bottom->addWidget(buildTopProducts(), 1);
        root->addLayout(bottom);
        m_sections.append(bottom);
    }
    root->addStretch();
    applyStyle();
    // A return to the home page shows the figures it showed last at once; they are read
    // again behind them.
    if (const std::optional<DashboardFigures> last =
            session.store<DashboardStore>().lastShown(Clock::current().now().date()))
        showFigures(*last);
    // Queued, so the constructor returns before the read starts. With the page as context, the
    // call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, &DashboardPage::load);
}

// The page is made as a child of its frame, so whoever owns the returned frame owns both.
QWidget *DashboardPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home")});
    frame->setContent(new DashboardPage(session, frame));
    return frame;
}

// Asked while the page is being built. A permission that changes later shows in the sections only
// when the page is created again.
bool DashboardPage::can(const char *permission) const
{
    return m_session.auth().hasPermission(QLatin1String(permission));
}

void DashboardPage::go(const QString &route)
{
    m_session.router().push(route);
}

// Setting a sheet can send change events back to this widget while the call is still running;
// m_styling stops changeEvent() from starting over.
void DashboardPage::applyStyle()
{
    m_styling = true;
    const UiColors &c = UiTheme::colors();
    const QColor deep = c.primary.darker(135);
    // The places are: %1 primary, %2 its darker shade for the banner's gradient, %3 text, %4
    // muted, %5 surface, %6 border and %7 a soft primary for fills. The order of the arguments
    // below has to match.
    setStyleSheet(QStringLiteral(
                      "#dashboardBanner { border-radius: 14px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                      " stop:0 %1, stop:1 %2); }"
                      "#bannerDate { color: rgba(255,255,255,0.85); font-size: 13px; }"
                      "#bannerGreeting { color: white; font-size: 24px; font-weight: 700; }"
                      "#bannerStore { color: rgba(255,255,255,0.9); font-size: 14px; }"
                      "#bannerButton { background: white; color: %1; border: none; border-radius: 10px;"
                      " padding: 10px 22px; font-size: 15px; font-weight: 700; }"
                      "#dashboardHeading { font-size: 15px; font-weight: 700; color: %3; }"
                      "#dashboardSub { color: %4; font-size: 12px; }"
                      "#kpiCard { background: %5; border: 1px solid %6; border-radius: 12px; text-align: left; }"
                      "#kpiCard:hover { border-color: %1; }"
                      "#kpiTitle { color: %4; font-size: 13px; }"
                      "#kpiValue { color: %3; font-size: 22px; font-weight: 700; }"
                      "#kpiHint { color: %4; font-size: 12px; }"
                      "#quickAction { background: %7; border: 1px solid %6; border-radius: 10px; color: %3;"
                      " padding: 6px; font-size: 13px; }"
                      "#quickAction:hover { border-color: %1; }"
                      "#rowTitle { color: %3; font-weight: 600; }"
                      "#rowSub { color: %4; font-size: 12px; }"
                      "#rowAmount { color: %3; font-weight: 700; }"
                      "#rank { background: %7; color: %4; border-radius: 12px; font-weight: 700; }"
                      "#rank[first=\"true\"] { background: %1; color: white; }"
                      "#viewAll { color: %1; border: none; background: transparent; font-weight: 600; }"
                      "#topBar { background: %7; border: none; border-radius: 4px; }"
                      "#topBar::chunk { background: %1; border-radius: 4px; }"
                      "#placeholderRow { background: %7; border-radius: 8px; }")
                      .arg(c.primary.name(), deep.name(), c.text.name(), c.muted.name(), c.surface.name(),
                           c.border.name(), UiTheme::soft(c.primary, 0.08).name()));
    m_styling = false;
}

// Makes a click of a plain frame: a button release on a watched object with a "route" property
// opens that route and goes no further. addCard() sets both the property and the filter.
bool DashboardPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->property("route").isValid()) {
        go(watched->property("route").toString());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DashboardPage::changeEvent(QEvent *event)
{
    if ((event->type() == QEvent::PaletteChange) && !m_styling)
        applyStyle();
    QWidget::changeEvent(event);
}

// The date and greeting are taken from the clock once, when the page is built; load() does not
// refresh them. An empty store name, or one of spaces only, gives way to the welcome text.
QWidget *DashboardPage::buildBanner()
{
    auto *banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("dashboardBanner"));
    auto *layout = new QHBoxLayout(banner);
    layout->setContentsMargins(24, 20, 24, 20);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    const QDateTime now = Clock::current().now();
    const QString locale = Translator::instance().locale();
    texts->addWidget(label(DashboardBanner::dateLine(now.date(), locale), "bannerDate", banner));
    texts->addWidget(label(DashboardBanner::greeting(now, m_session.auth().user().value("name").toString()),
                           "bannerGreeting", banner));
    const QString store = m_session.settings().storeName().trimmed();
    texts->addWidget(label(store.isEmpty() ? t("Welcome back") : store, "bannerStore", banner));
    // On a narrow window the texts wrap beside the button instead of widening the page.
    for (QLabel *text : banner->findChildren<QLabel *>())
        text->setWordWrap(true);
    layout->addLayout(texts, 1);
    if (can("pos.use")) {
        auto *sale = new QPushButton(t("New Sale"), banner);
        sale->setObjectName(QStringLiteral("bannerButton"));
        sale->setIcon(MenuIcons::icon(QStringLiteral("shopping-cart"), UiTheme::colors().primary, 20));
        sale->setCursor(Qt::PointingHandCursor);
        connect(sale, &QPushButton::clicked, this, [this] { go(QStringLiteral("pos.modern")); });
        layout->addWidget(sale, 0, Qt::AlignVCenter);
    }
    return banner;
}

// The key is the link to showKpis(), which finds the card by it in m_cards and replaces the
// ellipsis and the empty hint. m_cardOrder keeps the order of the calls, which reflow() needs to
// place the cards again.
void DashboardPage::addCard(QLayout *row, const QString &key, const QString &title, const QString &icon,
                            const QString &route)
{
    // A frame, not a button: the kit's sheet holds buttons to one line's height.
    auto *button = new QFrame(this);
    button->setObjectName(QStringLiteral("kpiCard"));
    button->setProperty("route", route);
    button->installEventFilter(this);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(104);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(16, 14, 16, 14);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(title, "kpiTitle", button));
    texts->addWidget(label(QStringLiteral("…"), "kpiValue", button));
    texts->addWidget(label(QString(), "kpiHint", button));
    layout->addLayout(texts, 1);
    auto *badge = new QLabel(button);
    badge->setPixmap(MenuIcons::pixmap(icon, UiTheme::colors().primary, 26, devicePixelRatioF()));
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                             .arg(UiTheme::soft(UiTheme::colors().primary, 0.12).name()));
    layout->addWidget(badge, 0, Qt::AlignTop);
    // Presses on the texts and the icon then go to the frame itself, where the event filter
    // listens.
    for (QLabel *child : button->findChildren<QLabel *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(button);
    m_cardOrder.append(button);
    m_cards.insert(key, button);
    m_cardRoutes.insert(key, route);
}

QWidget *DashboardPage::buildCards()
{
    auto *holder = new QWidget(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    if (can("sales.list")) {
        addCard(row, QStringLiteral("today"), t("Today's Sales"), QStringLiteral("money-bill"), QStringLiteral("sales.index"));
        addCard(row, QStringLiteral("month"), t("This Month's Sales"), QStringLiteral("calendar-clock"),
                QStringLiteral("sales.index"));
    }
    if (can("reports.profit"))
        addCard(row, QStringLiteral("profit"), t("Today's Net Profit"), QStringLiteral("chart-line"),
                QStringLiteral("sales.index"));
    // Someone who may list products but not open the low stock report is taken to the product list
    // instead.
    if (can("products.list"))
        addCard(row, QStringLiteral("lowStock"), t("Low Stock Items"), QStringLiteral("box"),
                can("reports.low_stock") ? QStringLiteral("reports.low-stock") : QStringLiteral("products.index"));
    // With no card allowed, the hidden holder takes no room in the page's column.
    holder->setVisible(!m_cards.isEmpty());
    m_cardsHolder = holder;
    return holder;
}

void DashboardPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reflow();
}

// Cards and sections have their own limits. At 800 px the cards stand in two columns while the
// chart still has its neighbour beside it; only below 760 px do the sections stack, and below 520
// px the cards form one column.
void DashboardPage::reflow()
{
    const int w = width();
    const int columns = w >= 900 ? 4 : (w >= 520 ? 2 : 1);
    // The grid is rebuilt only when the number of columns changes, not at each step of a resize.
    if (m_cardsHolder && columns != m_cardColumns && !m_cardOrder.isEmpty()) {
        m_cardColumns = columns;
        // A widget holds one layout at a time, so the old one has to go before the grid is made.
        delete m_cardsHolder->layout(); // the places, not the cards
        auto *grid = new QGridLayout(m_cardsHolder);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(16);
        // Three cards on a wide page fill three columns, with no empty fourth. With four cards and
        // two columns, the card at index 2 goes to row 1, column 0.
        const int perRow = std::min(columns, int(m_cardOrder.size()));
        for (int i = 0; i < m_cardOrder.size(); ++i)
            grid->addWidget(m_cardOrder.at(i), i / perRow, i % perRow);
        for (int c = 0; c < perRow; ++c)
            grid->setColumnStretch(c, 1);
    }
    // A narrow window stacks the chart, the quick actions and the lists.
    const QBoxLayout::Direction direction = w < 760 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    for (QBoxLayout *section : std::as_const(m_sections))
        if (section->direction() != direction)
            section->setDirection(direction);
}

// Reads the text back from the label on screen. A card the user may not see, or an unknown key,
// gives an empty string.
QString DashboardPage::cardText(const QString &key) const
{
    QWidget *frame = m_cards.value(key);
    QLabel *value = frame ? frame->findChild<QLabel *>(QStringLiteral("kpiValue")) : nullptr;
    return value ? value->text() : QString();
}

QString DashboardPage::cardHint(const QString &key) const
{
    QWidget *frame = m_cards.value(key);
    QLabel *hint = frame ? frame->findChild<QLabel *>(QStringLiteral("kpiHint")) : nullptr;
    return hint ? hint->text() : QString();
}

// The chart and the "no data" label share one place in the card; showFigures() shows one and hides
// the other.
QWidget *DashboardPage::buildChartCard()
{
    QFrame *frame = card(this);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(label(t("Sales — Last 7 Days"), "dashboardHeading", frame));
    titles->addWidget(label(t("Daily completed sales"), "dashboardSub", frame));
    head->addLayout(titles, 1);
    m_chartTotal = label(QString(), "kpiValue", frame);
    head->addWidget(m_chartTotal, 0, Qt::AlignTop);
    layout->addLayout(head);
    m_chart = new DashboardChart(frame);
    layout->addWidget(m_chart, 1);
    m_chartEmpty = label(t("No data for the selected filters"), "dashboardSub", frame);
    m_chartEmpty->setAlignment(Qt::AlignCenter);
    // The same minimum height as the chart's, so the card does not collapse when the two are
    // swapped.
    m_chartEmpty->setMinimumHeight(220);
    m_chartEmpty->hide();
    layout->addWidget(m_chartEmpty, 1);
    return frame;
}

// The rows are made without a parent; addWidget() gives them to the card the list already belongs
// to. The first fill with real rows, or with "No Data", clears them.
void DashboardPage::fillPlaceholders(QVBoxLayout *list)
{
    clear(list);
    for (int i = 0; i < 5; ++i) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("placeholderRow"));
        row->setFixedHeight(40);
        list->addWidget(row);
    }
}

QWidget *DashboardPage::buildRecentSales()
{
    QFrame *frame = card(this);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    auto *head = new QHBoxLayout;
    head->addWidget(label(t("Recent Sales"), "dashboardHeading", frame), 1);
    auto *all = new QPushButton(t("View All"), frame);
    all->setObjectName(QStringLiteral("viewAll"));
    all->setCursor(Qt::PointingHandCursor);
    connect(all, &QPushButton::clicked, this, [this] { go(QStringLiteral("sales.index")); });
    head->addWidget(all);
    layout->addLayout(head);
    m_recentList = new QVBoxLayout;
    m_recentList->setSpacing(6);
    layout->addLayout(m_recentList);
    layout->addStretch();
    fillPlaceholders(m_recentList);
    return frame;
}

QWidget *DashboardPage::buildTopProducts()
{
    QFrame *frame = card(this);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(label(t("Top Products This Month"), "dashboardHeading", frame));
    m_topList = new QVBoxLayout;
    m_topList->setSpacing(8);
    layout->addLayout(m_topList);
    layout->addStretch();
    fillPlaceholders(m_topList);
    return frame;
}

// May be called again while an earlier read is still running: the newest call wins. Each load that
// is not overtaken ends in finishLoad(), after a failure too.
void DashboardPage::load()
{
    DashboardStore &store = m_session.store<DashboardStore>();
    const QDate today = Clock::current().now().date();
    const QString locale = Translator::instance().locale();
    // Raised before anything can fail, so even a load that stops early makes an older result still
    // on its way count as stale.
    const int generation = ++m_generation;
    m_loaded = false;
    // Once figures have been shown, they stay visible during later loads.
    if (m_chart && !m_showing)
        m_chart->setLoading();
    std::optional<DashboardRead> read;
    try {
        m_session.settings().load();
        read = store.read();
    } catch (const std::exception &error) {
        showFailure(error);
        return;
    }
    // The figures are read on a worker: the page paints with what it has meanwhile.
    struct Outcome
    {
        std::optional<DashboardFigures> figures;
        std::exception_ptr error;
    };
    // A child of the page, so closing the page during a read also removes the watcher, and the
    // handler below is not called on a dead page.
    auto *watcher = new QFutureWatcher<Outcome>(this);
    // Connected before setFuture(), so a read that finishes at once cannot slip past the handler.
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, generation, today] {
        // Comes before the generation test so that the watcher of an overtaken load is released as
        // well. Such a load leaves no trace, not even an error message.
        watcher->deleteLater();
        if (generation != m_generation)
            return; // a later load is on its way
        const Outcome outcome = watcher->result();
        if (outcome.error) {
            try {
                // Thrown again only to reach the exception by its type; anything that is not a
                // std::exception gets a general text.
                std::rethrow_exception(outcome.error);
            } catch (const std::exception &error) {
                showFailure(error);
            } catch (...) {
                showFailure(std::runtime_error("Error"));
            }
            return;
        }
        // Kept under the day the load began, which is the day the figures were read for, even if
        // midnight passed during the read.
        m_session.store<DashboardStore>().keepShown(today, *outcome.figures);
        showFigures(*outcome.figures);
        finishLoad();
    });
    // The worker gets its own copies of the read, the day and the locale and does not touch the
    // page or its session. A failure travels back as an exception pointer, since it can be shown
    // only on the page's thread.
    watcher->setFuture(QtConcurrent::run([read = *read, today, locale]() -> Outcome {
        try {
            return {read.run(today, locale), nullptr};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    }));
}

// Used both for kept figures and for fresh ones, so it leaves the end of the load to its caller.
// The list and chart pointers are tested because those parts need a permission.
void DashboardPage::showFigures(const DashboardFigures &figures)
{
    m_showing = true;
    showKpis(figures.kpis);
    if (m_recentList)
        showRecentSales(figures.recent);
    if (m_topList)
        showTopProducts(figures.top);
    if (m_chart) {
        double total = 0;
        for (const DashboardDay &day : figures.days)
            total += day.total;
        m_chartTotal->setText(formatMoney(total));
        // A sum of doubles may miss zero by a trace, so less than half a hundredth, such as 0.004,
        // counts as no sales.
        const bool empty = std::fabs(total) < 0.005;
        m_chart->setVisible(!empty);
        m_chartEmpty->setVisible(empty);
        // Called even when the chart is hidden, since this is also what ends its loading state.
        m_chart->setDays(figures.days);
    }
}

// Handing empty lists to the usual methods puts "No Data" in place of the waiting rows, and empty
// days take the chart out of loading. It then finishes the load, so those waiting for loaded()
// hear of a failed load too.
void DashboardPage::showFailure(const std::exception &error)
{
    ToastService::current().error(t("toast_error"), FailureText::forUser(error), 6000);
    // The placeholders end: what could not be read shows as empty.
    if (m_recentList)
        showRecentSales({});
    if (m_topList)
        showTopProducts({});
    if (m_chart)
        m_chart->setDays({});
    finishLoad();
}

// m_loaded is set before the signal, so a slot that asks for the state sees the load as done. The
// cast gives null when the page has no representatives block, and the step is skipped.
void DashboardPage::finishLoad()
{
    // The representatives follow the figures (no relocation asked here).
    if (auto *block = qobject_cast<DashboardRepresentatives *>(m_representatives))
        block->reload();
    m_loaded = true;
    // Static, so the line is logged once per run of the program, not once for each visit to the
    // page.
    static bool reported = false;
    if (!reported) {
        reported = true;
        qCInfo(lcDashboardStartup, "[startup] home figures shown");
    }
    emit loaded();
}

// The keys are those buildCards() uses. A card left out for want of a permission is simply passed
// over.
void DashboardPage::showKpis(const DashboardKpis &k)
{
    auto set = [this](const QString &key, const QString &value, const QString &hint) {
        if (QWidget *frame = m_cards.value(key)) {
            frame->findChild<QLabel *>(QStringLiteral("kpiValue"))->setText(value);
            frame->findChild<QLabel *>(QStringLiteral("kpiHint"))->setText(hint);
        }
    };
    // Today's hint is this text alone when nothing was returned; with returns above zero, a longer
    // text adds their amount.
    const QString invoices = t("{n} invoices", {{"n", k.todayInvoices}});
    set(QStringLiteral("today"), formatMoney(k.todaySales),
        k.todayReturns > 0 ? t("{n} invoices · {amount} returns", {{"n", k.todayInvoices}, {"amount", formatMoney(k.todayReturns)}})
                           : invoices);
    set(QStringLiteral("month"), formatMoney(k.monthSales), t("{n} invoices", {{"n", k.monthInvoices}}));
    set(QStringLiteral("profit"), formatMoney(k.todayProfit), t("After cost & expenses"));
    set(QStringLiteral("lowStock"), QString::number(k.lowStock), t("Need restocking"));
}

// Replaces the list as a whole, so the waiting rows or the rows of an earlier load go first. No
// sales leaves a single "No Data" line.
void DashboardPage::showRecentSales(const QList<DashboardRecentSale> &sales)
{
    clear(m_recentList);
    if (sales.isEmpty()) {
        m_recentList->addWidget(label(t("No Data"), "dashboardSub", this));
        return;
    }
    const UiColors &c = UiTheme::colors();
    for (const DashboardRecentSale &sale : sales) {
        auto *row = new QWidget(this);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        auto *icon = new QLabel(row);
        icon->setFixedSize(36, 36);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(MenuIcons::pixmap(methodIcon(sale.paymentMethod), c.primary, 20, devicePixelRatioF()));
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(UiTheme::soft(c.primary, 0.12).name()));
        layout->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(label(sale.customerName.isEmpty() ? t("Walk-in customer") : sale.customerName, "rowTitle", row));
        // A date that yields no relative time shows as a dash after the invoice number.
        texts->addWidget(label(numbering::formatInvoiceNumber(sale.invoiceNumber) + QStringLiteral(" · ") +
                                   formatRelativeTime(sale.invoiceDate).value_or(QStringLiteral("-")),
                               "rowSub", row));
        layout->addLayout(texts, 1);
        auto *amounts = new QVBoxLayout;
        amounts->setSpacing(0);
        // The opposite edge to label()'s: right on a left-to-right page, left in Arabic.
        // AlignAbsolute keeps Qt from mirroring the choice a second time.
        const Qt::Alignment trailing = Qt::AlignAbsolute | Qt::AlignVCenter |
                                       (layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight);
        QLabel *amount = label(formatMoney(sale.grandTotal), "rowAmount", row);
        amount->setAlignment(trailing);
        amounts->addWidget(amount);
        // The stored method serves as the translation key, with "other" standing in for an empty
        // one.
        QLabel *method = label(t(sale.paymentMethod.isEmpty() ? QStringLiteral("other") : sale.paymentMethod), "rowSub", row);
        method->setAlignment(trailing);
        amounts->addWidget(method);
        layout->addLayout(amounts);
        m_recentList->addWidget(row);
    }
}

// Ranks follow the order of the list as given; nothing is sorted here.
void DashboardPage::showTopProducts(const QList<DashboardTopProduct> &products)
{
    clear(m_topList);
    if (products.isEmpty()) {
        m_topList->addWidget(label(t("No Data"), "dashboardSub", this));
        return;
    }
    // The first product sets the full length of the bars, so the list has to come with the highest
    // sales first: QProgressBar ignores a value above its range.
    const double best = products.first().sales;
    for (int i = 0; i < products.size(); ++i) {
        const DashboardTopProduct &product = products[i];
        auto *row = new QWidget(this);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        QLabel *rank = label(QString::number(i + 1), "rank", row);
        rank->setFixedSize(24, 24);
        rank->setAlignment(Qt::AlignCenter);
        // The style sheet selects on this property to fill the first rank with the primary colour.
        // It is set before the row is shown, as a later change would need the label's style to be
        // applied again.
        rank->setProperty("first", i == 0);
        layout->addWidget(rank);
        auto *middle = new QVBoxLayout;
        middle->setSpacing(4);
        middle->addWidget(label(product.product, "rowTitle", row));
        auto *bar = new QProgressBar(row);
        bar->setObjectName(QStringLiteral("topBar"));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        bar->setRange(0, 100);
        // With a best of 200, sales of 50 fill 25 %. Sales of 5 round to 3 % and are raised to 6
        // so that a sliver stays visible, and a best of zero also gives 6 instead of a division by
        // zero.
        bar->setValue(std::max(6, int(std::lround(best > 0 ? product.sales / best * 100 : 0))));
        middle->addWidget(bar);
        layout->addLayout(middle, 1);
        layout->addWidget(label(formatMoney(product.sales), "rowAmount", row));
        m_topList->addWidget(row);
    }
}
