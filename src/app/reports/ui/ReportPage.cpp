/*
 * Shows one report with its filters, summary cards, table, totals row and the Excel and print
 * outputs. The catalog's definition decides which toolbar fields, columns and cards exist, so
 * several member widgets may stay null. The filter setters change the page's state and call
 * scheduleLoad(); a short timer then leads to loadNow(), which hands the filters to the session's
 * ReportStore. The store's signals come back to redraw the cards, totals and buttons. That store
 * is shared by the report pages, so a page claims it and checks whose rows it holds before showing
 * them. Both outputs collect their rows on a worker and are refused while a load is pending or
 * running.
 */
#include "app/reports/ui/ReportPage.h"

#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/OfferTagDelegate.h"
#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportOutput.h"
#include "app/reports/ReportRunner.h"
#include "app/reports/ReportStore.h"
#include "app/xlsx/XlsxFile.h"
#include "app/reports/ui/ReportCellDelegate.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/rules/FailureText.h"
#include "app/rules/Formatting.h"
#include "app/shell/MenuModel.h"
#include "app/shell/PageSession.h"
#include "app/shell/Route.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DateRangeField.h"
#include "app/shell/ui/FormDateRange.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/Paginator.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/SearchInput.h"
#include "app/shell/ui/SmallViewport.h"
#include "app/shell/ui/ThemedSheet.h"

#include <QFontMetrics>
#include <QException>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kToastMs = 6000;

// Zero is not empty: it converts to "0" and is shown as a figure. Only an invalid, null or blank
// value becomes a dash in cellText().
bool isEmptyValue(const QVariant &value)
{
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

// The least a text column (a product's name) keeps when a wide report gives way to its figures.
constexpr int kLeastTextWidth = 180;

// Used for the table's cells and for the totals row, so a total lines up with the figures above
// it.
bool alignsAtEnd(ReportColumnType type)
{
    // Dates read from the start, as text does; figures line up at the end.
    return type == ReportColumnType::Money || type == ReportColumnType::Qty || type == ReportColumnType::Number ||
           type == ReportColumnType::Percent;
}

// A badge's tone: the row's severity, else red for a quantity of exactly 0 and amber otherwise.
QString severityOf(const SqlRow &row)
{
    const QString severity = row.text(QStringLiteral("severity"));
    if (!severity.isEmpty())
        return severity;
    // contains() is asked first, so a row without a quantity is amber and is not taken for a
    // quantity of zero.
    return row.contains(QStringLiteral("qty")) && row.toDouble(QStringLiteral("qty")) == 0 ? QStringLiteral("danger")
                                                                                         : QStringLiteral("warn");
}

// Toolbar fields show their placeholders only, on one line with the search box.
void hideLabel(QWidget *field)
{
    // The label is found by its object name; a field without one is left as it is.
    if (auto *label = field->findChild<QLabel *>(QStringLiteral("fieldLabel")))
        label->hide();
}

// The font grown by `factor`, whether the style sheet set it in points or in pixels.
QFont scaled(QFont font, double factor)
{
    // Qt reports -1 for the unit that is not in use, so the test picks the one that was set. A
    // font of 20 pixels grown by 1.35 becomes 27.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * factor));
    return font;
}

} // namespace

// Settles visibility and definition first, then the filter state, and builds the widgets last,
// because the toolbar fields take their first values from that state. A page the user may not see
// stops after the lock notice and loads nothing.
ReportPage::ReportPage(PageSession &session, const QString &reportId, QWidget *parent)
    : QWidget(parent), m_session(session), m_reportId(reportId)
{
    setObjectName(QStringLiteral("reportPage"));
    SettingStore &settings = session.settings();
    m_visible = ReportCatalog::isVisible(
        reportId, [&session](const QString &permission) { return session.auth().hasPermission(permission); },
        MenuModel::settingsGate(settings));
    m_definition = ReportCatalog::definition(
        reportId, {[](const QString &key) { return t(key); }, settings.allowSku(), settings.allowBarcode()});
    m_store = &session.store<ReportStore>();
    // Claimed before the visibility test, so a locked page takes the store as well; a load still
    // waiting on the page before it then does nothing.
    m_store->claimFor(this);
    // Starting the timer again while it runs begins the delay anew, so a burst of changes ends in
    // one load after the last of them.
    m_loadTimer.setSingleShot(true);
    m_loadTimer.setInterval(LoadDelayMs);
    connect(&m_loadTimer, &QTimer::timeout, this, &ReportPage::loadNow);
    if (!m_visible) {
        buildLocked();
        return;
    }
    // Every report opens on its own defaults, whatever the last one showed.
    if (m_definition.select)
        m_select = m_definition.select->defaultValue;
    // Has to precede buildReport(), which puts the sort and its direction into the toolbar and
    // heading.
    m_sort = m_definition.sortDefault;
    m_dir = m_definition.defaultDirFor(m_sort);
    buildReport();
    scheduleLoad();
}

// Wraps the page in the dashboard frame. A route that is not found gives an empty report id, and a
// report the catalog does not know gives an empty last breadcrumb.
QWidget *ReportPage::create(PageSession &session, const RouteLocation &location, QWidget *parent)
{
    const RouteDef *route = Router::find(location.name);
    const QString id = route ? route->report : QString();
    const ReportDescriptor *report = ReportCatalog::find(id);
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), t("Reports"), report ? t(report->title) : QString()});
    frame->setContent(new ReportPage(session, id, frame));
    return frame;
}

// Builds the notice alone: the table, footer, cards and output buttons stay null, which is why the
// methods that can run on a locked page test for them.
void ReportPage::buildLocked()
{
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("reportLock"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(MenuIcons::pixmap(QStringLiteral("lock"), UiTheme::colors().muted, 56, devicePixelRatioF()));
    column->addWidget(icon);
    auto *text = new QLabel(t("You do not have permission to view this report"));
    text->setObjectName(QStringLiteral("reportLockText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch();
}

// Lays out the page from top to bottom. buildTable() makes the totals row along with the table, so
// it has to run before either is placed.
void ReportPage::buildReport()
{
    const UiColors &colors = UiTheme::colors();
    const ReportDescriptor *report = ReportCatalog::find(m_reportId);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // The title beside its outputs; on a phone the outputs go under it.
    auto *top = new QBoxLayout(QBoxLayout::LeftToRight);
    auto *heading = new QHBoxLayout;
    top->addLayout(heading, 1);
    auto *icon = new QLabel;
    icon->setPixmap(MenuIcons::pixmap(report->icon, colors.primary, 26, devicePixelRatioF()));
    heading->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(t(report->title));
    title->setObjectName(QStringLiteral("reportTitle"));
    QFont big = scaled(title->font(), 1.35);
    big.setBold(true);
    title->setFont(big);
    titles->addWidget(title);
    m_period = new QLabel;
    m_period->setObjectName(QStringLiteral("reportPeriod"));
    // A function rather than a finished string, so the colour can be read from the theme again.
    ThemedSheet::apply(m_period, [] { return QStringLiteral("color: %1;").arg(UiTheme::colors().muted.name()); });
    titles->addWidget(m_period);
    heading->addLayout(titles, 1);
    auto *outputs = new QHBoxLayout;
    m_exportButton = new QPushButton(MenuIcons::icon(QStringLiteral("table"), colors.success), t("Export Excel"));
    m_exportButton->setObjectName(QStringLiteral("reportExport"));
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportExcel(); });
    outputs->addWidget(m_exportButton);
    m_printButton = new QPushButton(MenuIcons::icon(QStringLiteral("print"), colors.primary), t("Print"));
    m_printButton->setObjectName(QStringLiteral("reportPrint"));
    connect(m_printButton, &QPushButton::clicked, this, [this] { print(); });
    outputs->addWidget(m_printButton);
    top->addLayout(outputs);
    column->addLayout(top);

    m_cardsArea = new QWidget;
    m_cardsArea->setObjectName(QStringLiteral("reportCards"));
    m_cardsGrid = new QGridLayout(m_cardsArea);
    m_cardsGrid->setContentsMargins(0, 0, 0, 0);
    m_cardsGrid->setSpacing(12);
    column->addWidget(m_cardsArea);

    column->addWidget(buildToolbar());
    buildTable();
    // A few rows at least; the rest of a laptop's height goes to the cards and the totals,
    // which must show without scrolling the page.
    m_table->view()->setMinimumHeight(150);
    column->addWidget(m_table, 1);
    // The totals row sits right under the rows, above the paginator.
    QWidget *card = m_table->paginator()->parentWidget();
    // The cast gives null for any layout that is not a box; the totals then go below the whole
    // table instead.
    auto *cardLayout = card ? qobject_cast<QBoxLayout *>(card->layout()) : nullptr;
    if (cardLayout)
        cardLayout->insertWidget(cardLayout->indexOf(m_table->paginator()), m_footer);
    else
        column->addWidget(m_footer);
    // A phone's window: nothing may hold the page wider than the screen.
    SmallViewport::follow(this, [this, top, outputs](bool small) {
        // Stored before refreshCards(), which reads it to choose between one card a line and
        // several.
        m_small = small;
        top->setDirection(small ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        outputs->setAlignment(small ? Qt::AlignLeading : Qt::Alignment());
        refreshCards();
    });
    // The first drawing, with no load made by this page yet. From here on the store's signals and
    // scheduleLoad() keep these parts up to date.
    refreshHeading();
    refreshCards();
    refreshFooter();
    // Whole headers from the first frame, before the rows arrive.
    QTimer::singleShot(0, this, &ReportPage::fitColumns);
}

// Makes only the fields the definition asks for, so the setters must test each pointer before
// writing to it. Every field hands its edits to the matching setter, which stores the value and
// schedules the load.
QWidget *ReportPage::buildToolbar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("reportToolbar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (m_definition.dateRange) {
        m_quick = new FormSelect(QStringLiteral("period"));
        m_quick->setPlaceholder(t("Quick Period"));
        SelectOptions options;
        for (const PeriodOption &option : periodOptions())
            options.append({option.value, option.label, {}, {}});
        m_quick->setOptions(options);
        m_quick->setValue(m_quickPeriod);
        m_quick->setMinimumWidth(160);
        connect(m_quick, &FormSelect::edited, this, [this] { setQuickPeriod(m_quick->value().toString()); });
        hideLabel(m_quick);
        row->addWidget(m_quick);
        m_rangeField = new FormDateRange(QStringLiteral("range"));
        m_rangeField->range()->setPlaceholder(t("Date Range"));
        m_rangeField->setMinimumWidth(220);
        connect(m_rangeField->range(), &DateRangeField::valueChanged, this, [this](const QVariant &value) {
            // An empty list means the field was cleared. With one day picked, value(1) is an
            // invalid date, and setRange() then uses the first day for both ends.
            const QVariantList days = value.toList();
            if (days.isEmpty())
                clearRange();
            else
                setRange(days.value(0).toDate(), days.value(1).toDate());
        });
        hideLabel(m_rangeField);
        row->addWidget(m_rangeField);
    }
    if (m_definition.search) {
        m_searchBox = new QLineEdit;
        m_searchBox->setObjectName(QStringLiteral("reportSearch"));
        m_searchBox->setPlaceholderText(m_definition.search->placeholder);
        m_searchBox->setClearButtonEnabled(true);
        SearchInput::limit(m_searchBox);
        m_searchBox->setMinimumWidth(200);
        // Fires on each keystroke; the load timer gathers the strokes into one load. setSearch()
        // finds its own text already in the box and does not write it back.
        connect(m_searchBox, &QLineEdit::textChanged, this, [this](const QString &text) { setSearch(text); });
        row->addWidget(m_searchBox);
    }
    if (m_definition.select) {
        m_selectField = new FormSelect(m_definition.select->key);
        m_selectField->setPlaceholder(m_definition.select->placeholder);
        // "pi pi-filter" names the kit's "filter".
        const QString icon = QString(m_definition.select->icon).remove(QStringLiteral("pi pi-"));
        // An icon name the kit lacks is passed over, leaving the field without one.
        if (KitIcons::has(icon))
            m_selectField->setLeadingIcon(icon);
        SelectOptions options;
        for (const ReportSelectOption &option : m_definition.select->options)
            options.append({option.value, option.label, {}, {}});
        m_selectField->setOptions(options);
        m_selectField->setValue(m_select);
        m_selectField->setMinimumWidth(180);
        connect(m_selectField, &FormSelect::edited, this, [this] { setSelectValue(m_selectField->value()); });
        hideLabel(m_selectField);
        row->addWidget(m_selectField);
    }
    // The stretch pushes the sort controls to the far end of a wide toolbar.
    row->addStretch();
    if (!m_definition.sortOptions.isEmpty()) {
        m_sortField = new FormSelect(QStringLiteral("sort"));
        m_sortField->setPlaceholder(t("Sort by"));
        SelectOptions options;
        for (const ReportSortOption &option : m_definition.sortOptions)
            options.append({option.value, option.label, {}, {}});
        m_sortField->setOptions(options);
        m_sortField->setValue(m_sort);
        m_sortField->setMinimumWidth(170);
        connect(m_sortField, &FormSelect::edited, this, [this] { setSort(m_sortField->value().toString()); });
        hideLabel(m_sortField);
        // The direction stays beside its field when the toolbar stands one a line.
        auto *sorting = new QHBoxLayout;
        sorting->setSpacing(10);
        row->addLayout(sorting);
        sorting->addWidget(m_sortField, 1);
        m_dirButton = new QToolButton;
        m_dirButton->setObjectName(QStringLiteral("reportDirection"));
        m_dirButton->setAutoRaise(false);
        m_dirButton->setMinimumSize(36, 36);
        connect(m_dirButton, &QToolButton::clicked, this, &ReportPage::toggleDirection);
        sorting->addWidget(m_dirButton);
    }
    // One field a line on a phone, each as wide as the page.
    SmallViewport::follow(bar, [row, fields = bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)](bool small) {
        row->setDirection(small ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // A nested layout does not own its widgets, so the sort field and its direction button are
        // direct children of the bar and are covered here too.
        for (QWidget *field : fields) {
            // The wide minimum is noted once, before it is first lowered. The search box goes from
            // 200 to 0 on a small window and back to 200 from the property; its own minimum would
            // read 0 by then.
            if (!field->property("wideMinimum").isValid())
                field->setProperty("wideMinimum", field->minimumWidth());
            field->setMinimumWidth(small ? 0 : field->property("wideMinimum").toInt());
        }
    });
    return bar;
}

// Makes the table, its delegates and the totals row, then connects the store to them. Columns of
// the table, the totals row and the definition share one index throughout, so a column added to
// one must be added to all.
void ReportPage::buildTable()
{
    m_table = new DataTable(m_store);
    m_table->setObjectName(QStringLiteral("reportTable"));
    for (const ReportColumn &column : std::as_const(m_definition.columns)) {
        DataTableColumn made;
        made.title = column.header;
        made.field = column.field;
        // The store is the session's: while the next report's page takes it over, this page's
        // table may still be asked for cells of that report's rows, which are not its own.
        made.value = [this, column](const SqlRow &row) -> QVariant {
            if (m_store->reportId() != m_reportId)
                return {};
            return cellText(column, row.value(column.field));
        };
        m_table->addColumn(made);
    }
    QTableView *view = m_table->view();
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    for (int i = 0; i < m_definition.columns.size(); ++i) {
        const ReportColumnType type = m_definition.columns.at(i).type;
        if (type == ReportColumnType::Badge) {
            // The delegate passes only a row number, so the row is looked up in the store when the
            // badge is drawn. A number outside the rows held, or rows that belong to another
            // report, give amber.
            view->setItemDelegateForColumn(i, new OfferTagDelegate(
                                                  [this](int index) {
                                                      const SqlRows &rows = m_store->data();
                                                      const bool own = m_store->reportId() == m_reportId;
                                                      const QString severity = own && index >= 0 && index < rows.size()
                                                                                   ? severityOf(rows.at(index))
                                                                                   : QStringLiteral("warn");
                                                      return OfferTagDelegate::Tag{OfferTagDelegate::tone(severity), {}};
                                                  },
                                                  view));
        } else if (alignsAtEnd(type)) {
            view->setItemDelegateForColumn(i, new ReportCellDelegate(view));
        }
    }

    // The totals are a separate table of one row, so they stay in view while the rows above
    // scroll.
    m_footer = new QTableWidget(1, int(m_definition.columns.size()));
    m_footer->setObjectName(QStringLiteral("reportFooter"));
    m_footer->horizontalHeader()->hide();
    m_footer->verticalHeader()->hide();
    // It has no scroll bars of its own to use: its sideways position follows the table's bar,
    // connected below.
    m_footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_footer->setSelectionMode(QAbstractItemView::NoSelection);
    m_footer->setFocusPolicy(Qt::NoFocus);
    m_footer->setFixedHeight(m_footer->verticalHeader()->defaultSectionSize() + 4);
    // Covers a column dragged by the user as well as the widths set by fitColumns().
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { syncFooterWidths(); });
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer->horizontalScrollBar(), &QScrollBar::setValue);
    connect(m_store, &ListStore::dataChanged, this, [this] {
        refreshCards();
        refreshFooter();
    });
    // After the table has taken the rows and sized its columns its own way.
    connect(m_table, &DataTable::loaded, this, &ReportPage::fitColumns);
    // The zero timer puts the fitting off until control returns to the event loop, when the other
    // direct slots of dataChanged have run.
    connect(m_store, &ListStore::dataChanged, this, [this] { QTimer::singleShot(0, this, &ReportPage::fitColumns); });
    // The report is read on a worker; the page stays busy until its rows are in.
    connect(m_store, &ReportStore::loadingChanged, this, [this](bool loading) {
        m_table->setLoading(loading);
        refreshButtons();
    });
    connect(m_store, &ReportStore::loadFailed, this,
            [](const QString &message) { ToastService::current().error(t("Reports"), message, kToastMs); });
}

// Sets the column widths in three steps: measure what each column needs, take width from the text
// columns if the sum is too large for the viewport, or share out the spare width if it is too
// small. It measures the whole model, so it is run when rows arrive and not on each repaint.
void ReportPage::fitColumns()
{
    QTableView *view = m_table->view();
    QHeaderView *header = view->horizontalHeader();
    const int count = header->count();
    if (count == 0)
        return;
    // The totals are sums of the rows and bold: often the widest figure of their column.
    const QStringList totals = footerTexts();
    QFont bold = m_footer ? m_footer->font() : view->font();
    bold.setBold(true);
    const QFontMetrics totalMetrics(bold);
    QList<int> needs;
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        int cells = totalMetrics.horizontalAdvance(totals.value(i));
        const QAbstractItemModel *model = view->model();
        // Measures the display text, which for this table comes from cellText(), so separators and
        // signs are counted in.
        for (int row = 0; row < model->rowCount(); ++row)
            cells = std::max(cells, view->fontMetrics().horizontalAdvance(model->index(row, i).data().toString()));
        const QString title = model->headerData(i, Qt::Horizontal).toString();
        // The largest of four wins. With a size hint of 70, a title of 60 and a widest cell of 50
        // pixels the candidates are 82, 92, 78 and 96, so the floor of 96 decides.
        const int need = std::max({header->sectionSizeHint(i) + 12, header->fontMetrics().horizontalAdvance(title) + 32, cells + 28, 96});
        needs.append(need);
        sum += need;
    }
    const int room = view->viewport()->width();
    if (sum > room) {
        // Too wide for the screen: the text columns (names) give way first, down to their
        // header and a few words, their cells elided, so every figure and total stays whole
        // on the first screen; only what still does not fit scrolls.
        QList<int> slack;
        int spare = 0;
        for (int i = 0; i < count; ++i) {
            const bool text = i < m_definition.columns.size() && m_definition.columns.at(i).type == ReportColumnType::Text;
            const QString title = view->model()->headerData(i, Qt::Horizontal).toString();
            // A text column keeps its full title and at least kLeastTextWidth. One that needs 400
            // with a title of 100 has a least width of max(132, 180) = 180, so it can give up 220.
            const int least = std::max(header->fontMetrics().horizontalAdvance(title) + 32, kLeastTextWidth);
            slack.append(text ? std::max(0, needs.at(i) - least) : 0);
            spare += slack.last();
        }
        // No more is taken than the text columns can spare. For a sum of 1000, a room of 900 and
        // slacks of 50 and 150, the cut is 100: the first gives 100 * 50 / 200 = 25 and the last
        // gives the other 75.
        const int cut = std::min(spare, sum - room);
        // Stays -1 when no column has slack. The loop below then does not run, which also keeps it
        // from dividing by a spare of 0.
        int last = -1;
        for (int i = 0; i < count; ++i)
            if (slack.at(i) > 0)
                last = i;
        int taken = 0;
        for (int i = 0; i <= last; ++i) {
            // Shares by the slack each has; the last text column takes what rounding left.
            const int share = i == last ? std::min(slack.at(i), cut - taken) : int(qint64(cut) * slack.at(i) / spare);
            needs[i] -= share;
            taken += share;
        }
        // The cut is at most the excess, so the sum does not drop below the room and the sharing
        // of spare width below is skipped.
        sum -= taken;
    }
    // With stretching on, the header would size the last section itself and override the width
    // given to it.
    header->setStretchLastSection(false);
    int given = 0;
    for (int i = 0; i < count; ++i) {
        int width = needs.at(i);
        // Spare width is shared in proportion to need, and the last column takes what whole-number
        // division leaves. Needs of 100, 200 and 300 in a room of 900 become 150, 300 and 900 -
        // 450 = 450.
        if (sum < room)
            width = i + 1 == count ? room - given : needs.at(i) + (room - sum) * needs.at(i) / sum;
        header->resizeSection(i, width);
        given += width;
    }
    // Sections whose width did not change send no sectionResized, so the totals row is lined up
    // once more here.
    syncFooterWidths();
}

// Copies the table's section widths to the totals row. It does nothing until both exist.
void ReportPage::syncFooterWidths()
{
    if (!m_footer || !m_table)
        return;
    const QHeaderView *header = m_table->view()->horizontalHeader();
    for (int i = 0; i < m_footer->columnCount(); ++i)
        m_footer->setColumnWidth(i, header->sectionSize(i));
    m_footer->setContentsMargins(m_table->view()->contentsMargins());
}

// The one place where a value becomes text, shared by table cells, totals and summary cards, so
// the same figure looks alike in all three. A missing value becomes a dash whatever the column's
// type.
QString ReportPage::cellText(const ReportColumn &column, const QVariant &value)
{
    if (isEmptyValue(value))
        return QStringLiteral("-");
    switch (column.type) {
    case ReportColumnType::Money:
        return formatMoney(value);
    case ReportColumnType::Qty:
        return formatQuantity(value);
    case ReportColumnType::Number:
        // Rounded to a whole number and grouped the English way in every language of the page:
        // 1234567 reads 1,234,567.
        return QLocale(QLocale::English).toString(qint64(num::roundHalfUp(num::fromValue(value))));
    case ReportColumnType::Percent:
        // The value is taken as a percentage already and is not multiplied: 12.5 stays 12.5 and
        // only gains the sign.
        return num::shortest(num::fromValue(value)) + QLatin1Char('%');
    default:
        return value.toString();
    }
}

// Gives one text for each column, blank where there is nothing to total, so the position in the
// list is the column's index. Both fitColumns() and refreshFooter() rely on that.
QStringList ReportPage::footerTexts() const
{
    QStringList texts;
    // An unknown total counts as no rows, and the whole line is then blank. With rows, the first
    // column holds the word "Total" even if that column could be summed.
    const bool hasRows = m_store->total().value_or(0) > 0;
    for (int i = 0; i < m_definition.columns.size(); ++i) {
        const ReportColumn &column = m_definition.columns.at(i);
        if (!hasRows)
            texts.append(QString());
        else if (i == 0)
            texts.append(t("Total"));
        else if (column.isTotalled())
            texts.append(cellText(column, m_store->aggregates().sums.value(column.field)));
        else
            texts.append(QString());
    }
    return texts;
}

void ReportPage::refreshFooter()
{
    if (!m_footer)
        return;
    const QStringList texts = footerTexts();
    QFont bold = m_footer->font();
    bold.setBold(true);
    for (int i = 0; i < texts.size(); ++i) {
        auto *item = new QTableWidgetItem(texts.at(i));
        item->setFont(bold);
        const ReportColumnType type = m_definition.columns.at(i).type;
        // The first column holds a word and not a figure, so it reads from the start whatever its
        // type.
        item->setTextAlignment(i > 0 && alignsAtEnd(type) ? Qt::Alignment(Qt::AlignVCenter | Qt::AlignTrailing)
                                                          : Qt::Alignment(Qt::AlignVCenter | Qt::AlignLeading));
        // The table widget owns its items and deletes the one it replaces, so repeated refreshes
        // do not pile up.
        m_footer->setItem(0, i, item);
    }
    syncFooterWidths();
}

// Worked out from the store's current aggregates on each call; nothing is kept between calls.
QList<ReportSummaryCard> ReportPage::cards() const
{
    return ReportCatalog::summary(m_store->aggregates(), m_definition.summary);
}

// Throws the cards away and builds them again, for new figures and for a change of window size
// alike. Pointers to a card must not be kept across a call.
void ReportPage::refreshCards()
{
    if (!m_cardsGrid)
        return;
    while (QLayoutItem *item = m_cardsGrid->takeAt(0)) {
        // The layout item does not own its widget, so both are deleted. Deleting at once leaves no
        // old card in the area when the new ones go in.
        delete item->widget();
        delete item;
    }
    const QList<ReportSummaryCard> list = cards();
    const int n = int(list.size());
    // A phone's window: one card a line, its label and figure side by side.
    const bool oneLine = n > 4 || m_small;
    // A small window has one card a row; otherwise the definition's number applies, or up to four
    // in a single row and three a row beyond that. With six cards and no number set, card 4 lands
    // in row 1, column 1. qMax keeps the count at 1 or more when there are no cards.
    const int perRow = m_small ? 1 : m_definition.summaryColumns > 0 ? m_definition.summaryColumns : (n <= 4 ? qMax(1, n) : 3);
    for (int i = 0; i < n; ++i) {
        const ReportSummaryCard &card = list.at(i);
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("reportCard"));
        // The cards follow a switch of light and dark at once, as the rest of the page does.
        ThemedSheet::apply(frame, [] {
            const UiColors &colors = UiTheme::colors();
            return QStringLiteral("QFrame#reportCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                .arg(colors.surface.name(), colors.border.name());
        });
        // More than four cards take two rows: each then holds its label and figure on one
        // line, so the table and its totals keep a laptop's height.
        QBoxLayout *inside = oneLine ? static_cast<QBoxLayout *>(new QHBoxLayout(frame)) : new QVBoxLayout(frame);
        inside->setContentsMargins(14, oneLine ? 8 : 10, 14, oneLine ? 8 : 10);
        auto *label = new QLabel(card.label);
        ThemedSheet::apply(label, [] { return QStringLiteral("color: %1; border: 0;").arg(UiTheme::colors().muted.name()); });
        if (!oneLine)
            inside->addWidget(label);
        // cellText() needs only the type to format a value, so a column with nothing else set will
        // do.
        ReportColumn typed;
        typed.type = card.type;
        // A mark of the page's direction first, so a figure with its currency starts where the
        // label does.
        const QChar mark(layoutDirection() == Qt::RightToLeft ? 0x200F : 0x200E);
        auto *value = new QLabel(mark + cellText(typed, card.value));
        value->setObjectName(QStringLiteral("reportCardValue"));
        QFont font = scaled(value->font(), 1.3);
        font.setBold(true);
        value->setFont(font);
        value->setStyleSheet(QStringLiteral("border: 0;"));
        // On one line the label takes the spare width and may wrap, while the figure keeps to the
        // far end.
        if (oneLine) {
            label->setWordWrap(true);
            inside->addWidget(label, 1);
            value->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
        }
        inside->addWidget(value);
        m_cardsGrid->addWidget(frame, i / perRow, i % perRow);
    }
    // A grid layout keeps its column count after its items are removed, so columns left from a
    // wider arrangement are set back to 0. Going from four a row to one, columns 1 to 3 lose their
    // stretch and the single card fills the width.
    for (int c = 0; c < m_cardsGrid->columnCount(); ++c)
        m_cardsGrid->setColumnStretch(c, c < perRow ? 1 : 0);
}

// Built from filters(), the same values a load would use, so the line follows a change of filter
// before the rows do.
QString ReportPage::periodLine() const
{
    return ReportOutput::periodLine(m_definition, filters(), Clock::current().now().date());
}

void ReportPage::refreshHeading()
{
    if (m_period) {
        // Each date isolated, so a right-to-left line keeps its digits in order.
        QString line = periodLine();
        static const QRegularExpression date(QStringLiteral("(\\d{4}-\\d{2}-\\d{2})"));
        // U+2066 and U+2069 open and close a left-to-right isolate around each date; the text
        // between them is unchanged.
        line.replace(date, QStringLiteral("\u2066\\1\u2069"));
        m_period->setText(line);
    }
    if (m_dirButton) {
        // Any direction other than "asc" is shown as descending, the same reading filters() gives
        // it.
        const bool ascending = m_dir == QLatin1String("asc");
        m_dirButton->setText(ascending ? QStringLiteral("↑") : QStringLiteral("↓"));
        m_dirButton->setToolTip(ascending ? t("Ascending") : t("Descending"));
    }
}

// Takes a named period, turns it into dates and shows both in the toolbar. A value that
// periodRange() gives no range for clears the dates, and filters() then sends none.
void ReportPage::setQuickPeriod(const QString &value)
{
    m_quickPeriod = value;
    const auto period = periodRange(value);
    if (period)
        m_range = std::make_pair(period->first.date(), period->second.date());
    else
        m_range.reset();
    if (m_quick && m_quick->value().toString() != value)
        m_quick->setValue(value);
    if (m_rangeField) {
        // Without the blocker the field's valueChanged would call setRange(), which clears the
        // quick period that was just chosen.
        const QSignalBlocker quiet(m_rangeField->range());
        m_rangeField->setValue(m_range ? QVariant(QVariantList{m_range->first, m_range->second}) : QVariant());
    }
    scheduleLoad();
}

// An invalid start clears the range. A start without an end means that single day: 5 March alone
// becomes 5 March to 5 March.
void ReportPage::setRange(const QDate &from, const QDate &to)
{
    if (!from.isValid()) {
        clearRange();
        return;
    }
    m_range = std::make_pair(from, to.isValid() ? to : from);
    // Dates picked by hand no longer stand for a named period, so the quick choice is emptied
    // along with its field.
    m_quickPeriod.clear();
    if (m_quick)
        m_quick->setValue(QVariant());
    scheduleLoad();
}

void ReportPage::clearRange()
{
    m_range.reset();
    m_quickPeriod.clear();
    if (m_quick)
        m_quick->setValue(QVariant());
    scheduleLoad();
}

// Keeps the text as typed. filters() trims it, so adding a space after "tea" gives the same load
// key and reads nothing again.
void ReportPage::setSearch(const QString &text)
{
    m_search = text;
    if (m_searchBox && m_searchBox->text() != text) {
        // Keeps textChanged from calling back into this method while the box is being filled.
        const QSignalBlocker quiet(m_searchBox);
        m_searchBox->setText(text);
    }
    scheduleLoad();
}

void ReportPage::setSelectValue(const QVariant &value)
{
    m_select = value;
    if (m_selectField && m_selectField->value() != value)
        m_selectField->setValue(value);
    scheduleLoad();
}

// A new field brings its own default direction; one chosen by hand for the field before is not
// carried over.
void ReportPage::setSort(const QString &field)
{
    m_sort = field;
    m_dir = m_definition.defaultDirFor(field);
    if (m_sortField && m_sortField->value().toString() != field)
        m_sortField->setValue(field);
    scheduleLoad();
}

void ReportPage::toggleDirection()
{
    m_dir = m_dir == QLatin1String("asc") ? QStringLiteral("desc") : QStringLiteral("asc");
    scheduleLoad();
}

// Collects the page's state into what the runner takes. Each part is sent only if the definition
// has that filter, so a value set for a field this report lacks has no effect. Loads, the period
// line and both outputs all use it.
ReportFilters ReportPage::filters() const
{
    ReportFilters made;
    if (m_definition.dateRange && m_range) {
        made.from = m_range->first;
        made.to = m_range->second.isValid() ? m_range->second : m_range->first;
    }
    if (m_definition.search)
        made.search = m_search.trimmed();
    if (m_definition.select && m_select.isValid() && !m_select.isNull())
        made.choose(m_definition.select->choice, m_select);
    if (!m_definition.sortOptions.isEmpty() && !m_sort.isEmpty()) {
        made.sort = m_sort;
        made.ascending = m_dir == QLatin1String("asc");
    }
    // Asked on every call, so a load or an output uses the branch in force at that moment.
    if (m_session.settings().allowBranches())
        made.branchId = m_session.branches().scopedBranchId();
    return made;
}

// Names a load by its filters, for scheduleLoad() to tell a real change from a repeat. The parts
// are joined with the control character 0x1F so that neighbours cannot run together: "ab" with "c"
// differs from "a" with "bc".
QString ReportPage::loadKey() const
{
    const ReportFilters f = filters();
    return QStringList{m_reportId, f.fromDay(), f.toDay(), f.search, m_select.toString(), m_sort, m_dir}.join(QChar(0x1f));
}

// Every filter setter ends here. The heading is redrawn even when no load follows, since the
// period line and the direction arrow show the state and not the rows.
void ReportPage::scheduleLoad()
{
    refreshHeading();
    if (!m_visible)
        return;
    // An empty key means nothing has been loaded so far, so the first load goes through.
    if (loadKey() == m_loadedKey && !m_loadedKey.isEmpty())
        return;
    m_loadTimer.start();
    // Called after the timer has started, so the buttons see the waiting load and go off at once.
    refreshButtons();
}

void ReportPage::loadNow()
{
    // Lets the method be called directly as well: a load still waiting on the timer does not
    // follow as a second one.
    m_loadTimer.stop();
    // The session has one report store: once another report page took it, this one loads
    // nothing into it.
    if (!m_visible || !m_store->isClaimedBy(this)) {
        // The timer is no longer active, so the buttons are worked out afresh even though nothing
        // is loaded.
        refreshButtons();
        return;
    }
    // Noted when the load starts and not when it ends, so repeating the same filters while the
    // rows are being read does not start another.
    m_loadedKey = loadKey();
    m_store->loadInBackground(m_reportId, filters());
}

// One flag serves both outputs, so while either runs both buttons are off. The "busy" property
// marks only the button whose work is running.
void ReportPage::setBusy(QPushButton *running, bool busy)
{
    m_busy = busy;
    refreshButtons();
    if (running)
        running->setProperty("busy", busy);
}

void ReportPage::refreshButtons()
{
    // The output waits for the rows it would collect as well, and for a load still to come:
    // its totals are those of the filters shown.
    const bool idle = !m_busy && !m_store->isLoading() && !m_loadTimer.isActive();
    // Both pointers are null on a locked page.
    for (QPushButton *button : {m_exportButton, m_printButton})
        if (button)
            button->setEnabled(idle);
    setProperty("loading", m_store->isLoading());
}

// Returns false only when the export is refused, because the page is busy or locked. True means it
// was taken up, even if it failed and an error was shown; the outcome comes later as a toast.
bool ReportPage::exportExcel()
{
    if (isBusy() || !m_visible)
        return false;
    setBusy(m_exportButton, true);
    // The rows are read and the workbook written on a worker, the window staying live and
    // the button busy; what only the session knows is gathered here, the file saved here.
    struct Written
    {
        ReportData data;
        QByteArray bytes;
        std::exception_ptr failure;
        bool collected = false;
    };
    Written job;
    try {
        job.data = ReportOutput::describe(m_session, m_reportId, m_definition, filters(), m_store->aggregates());
    } catch (const std::exception &error) {
        // No worker was started, so no finished signal will come to clear the busy state; it is
        // cleared here.
        ToastService::current().error(t("Reports"), FailureText::forUser(error), kToastMs);
        setBusy(m_exportButton, false);
        return true;
    }
    auto *watcher = new QFutureWatcher<Written>(this);
    connect(watcher, &QFutureWatcher<Written>::finished, this, [this, watcher] {
        Written done = watcher->result();
        watcher->deleteLater();
        try {
            // The worker stored its exception in the result; throwing it again here brings it to
            // the same handler as a failure to save.
            if (done.failure)
                std::rethrow_exception(done.failure);
            const std::optional<QString> location = ReportOutput::saveWorkbook(done.data, done.bytes);
            ToastService::current().success(t("Export Excel"), XlsxFile::exportedMessage(location), kToastMs);
        } catch (const std::exception &error) {
            // The title tells which step failed: "Reports" while the rows were still being read,
            // "Export Excel" once they were collected and the workbook or its saving went wrong.
            ToastService::current().error(done.collected ? t("Export Excel") : t("Reports"), FailureText::forUser(error), kToastMs);
        }
        // Reached after success and after a reported error alike, so the buttons come back either
        // way.
        setBusy(m_exportButton, false);
    });
    // The id and the filters are copied into the worker, so changing a filter during the export
    // does not alter what is written. The lambda is mutable because it fills in the job and then
    // moves it out.
    watcher->setFuture(QtConcurrent::run([job = std::move(job), reportId = m_reportId, chosen = filters()]() mutable {
        try {
            job.data.rows = ReportRunner::runReport(reportId, chosen);
            // Set between the two steps, so a failure in workbook() is told apart from one in
            // runReport().
            job.collected = true;
            job.bytes = ReportOutput::workbook(job.data);
        } catch (...) {
            job.failure = std::current_exception();
        }
        // The job is a captured member, which a plain return would copy with all its rows.
        return std::move(job);
    }));
    return true;
}

// Follows the same pattern as exportExcel(), except that the worker's future comes from
// preparePrint(). It returns false when refused and on Android, where a notice is shown instead.
bool ReportPage::print()
{
    if (isBusy() || !m_visible)
        return false;
    if (isAndroid()) {
        ToastService::current().warn(t("Print"), t("Printing reports is available on the desktop app"), kToastMs);
        return false;
    }
    setBusy(m_printButton, true);
    // A year's rows are read and laid into the document on a worker: the window keeps
    // answering, "Print" busy and "Export Excel" off until the dialog has the document.
    QFuture<ReportPrintJob> job;
    try {
        job = ReportOutput::preparePrint(ReportOutput::describe(m_session, m_reportId, m_definition, filters(), m_store->aggregates()),
                                         m_reportId, filters(), m_session.tool().isRtl());
    } catch (const std::exception &error) {
        // Covers errors thrown before the future is handed over; those of the worker come out of
        // result() further down.
        ToastService::current().error(t("Reports"), FailureText::forUser(error), kToastMs);
        setBusy(m_printButton, false);
        return true;
    }
    auto *watcher = new QFutureWatcher<ReportPrintJob>(this);
    connect(watcher, &QFutureWatcher<ReportPrintJob>::finished, this, [this, watcher] {
        watcher->deleteLater();
        try {
            // The inner block is needed because an exception thrown from a catch clause is not
            // seen by its sibling clauses, only by an enclosing try.
            try {
                // result() throws a worker's failure on this thread. Qt wraps an exception that is
                // not a QException in QUnhandledException, which is unwrapped below.
                ReportOutput::print(m_session, watcher->result());
            } catch (const QUnhandledException &wrapped) {
                // The worker's own error, for the toast.
                if (wrapped.exception())
                    std::rethrow_exception(wrapped.exception());
                // With nothing inside to unwrap, the wrapper itself goes on; it derives from
                // std::exception, so the outer handler reports it.
                throw;
            }
        } catch (const std::exception &error) {
            ToastService::current().error(t("Reports"), FailureText::forUser(error), kToastMs);
        }
        setBusy(m_printButton, false);
    });
    watcher->setFuture(job);
    return true;
}

// A load still waiting on the timer counts as loading, so the answer is already true right after a
// filter changes.
bool ReportPage::isLoading() const
{
    return (m_store && m_store->isLoading()) || m_loadTimer.isActive();
}

// Tested at the start of both outputs, so a call made from code is refused just as the disabled
// buttons refuse a click.
bool ReportPage::isBusy() const
{
    return m_busy || isLoading();
}
