/*
 * Shows a list store as a searchable, paged table with a menu of actions on each row. Typing,
 * scans, filters and the paginator write their state to the store and then call load(), which has
 * the store fetch a page; refreshRows() copies the result into the model, the paginator and the
 * "No Data" label. The store can also announce new data by itself, and then the rows are refreshed
 * without a load. m_inLoad keeps these two paths apart, and m_loading decides between the progress
 * bar and the empty label.
 */
#include "app/shell/ui/DataTable.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DataTableDelegate.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/KitIcons.h"
#include "app/rules/FailureText.h"
#include "app/shell/ListStore.h"
#include "app/shell/ui/Paginator.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/SearchInput.h"
#include "app/shell/ui/SmallViewport.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

DataTable::DataTable(ListStore *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_model(new DataTableModel(this)), m_view(new QTableView)
{
    setObjectName(QStringLiteral("dataTable"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);

    m_header = new QHBoxLayout;
    m_header->setSpacing(10);
    // The search box exists just for stores with a search, and the scan action just for those with
    // a code search too. Both pointers are therefore tested wherever they are used later.
    if (store->hasSearch()) {
        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("keywordSearch"));
        m_search->setPlaceholderText(t("Keyword Search"));
        m_search->setClearButtonEnabled(true);
        SearchInput::limit(m_search);
        m_search->addAction(KitIcons::icon(QStringLiteral("search"), UiTheme::colors().muted), QLineEdit::LeadingPosition);
        m_search->setMinimumWidth(260);
        m_search->setMaximumWidth(420);
        m_header->addWidget(m_search, 1);
        if (store->hasCodeSearch()) {
            m_scanAction = m_search->addAction(KitIcons::icon(QStringLiteral("camera"), UiTheme::colors().primary),
                                               QLineEdit::TrailingPosition);
            m_scanAction->setToolTip(t("Scan barcode"));
            connect(m_scanAction, &QAction::triggered, this, [this] {
                // Each scan gets a hidden button of its own, which serves for its scanner alone
                // and deletes itself when that closes.
                auto *scanner = new BarcodeScanButton(this);
                scanner->hide();
                connect(scanner, &BarcodeScanButton::scan, this, &DataTable::applyScan);
                connect(scanner, &BarcodeScanButton::closed, scanner, &QObject::deleteLater);
                scanner->open();
            });
        }
        // textEdited reports the user's typing and not setText(), so a scan does not start the
        // pause. Each keystroke restarts the timer, and the load comes once typing rests for
        // SearchDelayMs.
        connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
            m_store->setSearch(text);
            m_searchTimer.start();
        });
        // The clear button does not count as typing; it still starts the pause.
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (text.isEmpty() && !m_store->search().isEmpty()) {
                m_store->setSearch(QString());
                m_searchTimer.start();
            }
        });
    }
    m_header->addStretch();
    m_headerActions = new QHBoxLayout;
    m_headerActions->setSpacing(8);
    m_header->addLayout(m_headerActions);
    m_column->addLayout(m_header);
    // On a phone the keyword box takes the whole width and the buttons go under it.
    SmallViewport::follow(this, [this](bool small) {
        m_header->setDirection(small ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        if (m_search)
            m_search->setMinimumWidth(small ? 0 : 260);
        m_small = small;
        stackHeaderActions();
    });

    auto *card = new QWidget;
    // setFooterWidget() finds the card by this name, so the two must change together.
    card->setObjectName(QStringLiteral("tableCard"));
    // A plain QWidget needs this attribute to paint a style sheet background.
    card->setAttribute(Qt::WA_StyledBackground);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("loadingBar"));
    // An empty range makes the bar run as a busy indicator, with no percentage.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(3);
    m_bar->setVisible(false);
    cardLayout->addWidget(m_bar);

    m_view->setObjectName(QStringLiteral("dataTableView"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new DataTableDelegate(m_view));
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setSortingEnabled(false);
    m_view->setShowGrid(false);
    m_view->setAlternatingRowColors(false);
    m_view->setMouseTracking(true);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(52);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    m_view->horizontalHeader()->setMinimumSectionSize(80);
    m_view->setMinimumHeight(320);   // at least 20rem
    // The viewport can change size while the table does not, for instance when a scroll bar
    // appears. The filter keeps the empty label fitted then.
    m_view->viewport()->installEventFilter(this);
    cardLayout->addWidget(m_view, 1);

    // The label lies over the viewport as its child, outside any layout, so its geometry is set by
    // hand.
    m_empty = new QLabel(t("No Data"), m_view->viewport());
    m_empty->setObjectName(QStringLiteral("tableEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();

    m_paginator = new Paginator;
    cardLayout->addWidget(m_paginator);
    m_column->addWidget(card, 1);

    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(SearchDelayMs);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { load(true); });
    connect(m_paginator, &Paginator::pageRequested, this, [this](qint64 first, qint64 perPage) {
        // Both values must be in the store before load(false), which works out the page from them.
        m_store->setFirst(first);
        m_store->setPerPage(perPage);
        load(false);
    });
    // A changed filter changes the result set, so the table goes back to page one.
    connect(m_store, &ListStore::filtersChanged, this, [this] { load(true); });
    // During its own load the table refreshes once, at the end; the store's signal from
    // inside the load would lay the rows out a second time. Outside it the rows come from
    // the store itself (read on a worker): the bar runs until they carry their total.
    connect(m_store, &ListStore::dataChanged, this, [this] {
        if (m_inLoad)
            return;
        // Set before the refresh, because refreshRows() reads m_loading to decide on the empty
        // label.
        setLoading(!m_store->total().has_value());
        refreshRows();
    });
    connect(m_store, &ListStore::tableKeyChanged, this, &DataTable::refreshRows);
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // Just cells of the name column open the menu; clicks on other cells do nothing.
        if (DataTableColumn::Kind(index.data(DataTableModel::KindRole).toInt()) != DataTableColumn::Kind::Name)
            return;
        QMenu *menu = actionMenu(index.row());
        const QRect cell = m_view->visualRect(index);
        menu->popup(m_view->viewport()->mapToGlobal(cell.bottomLeft()));
    });
    setLoading(!m_store->total().has_value());
}

DataTable &DataTable::addColumn(const DataTableColumn &column)
{
    // The other addColumn overloads and the name, avatar and active variants all end here.
    // Returning the table lets calls be chained.
    m_columns.append(column);
    refreshColumns();
    return *this;
}

DataTable &DataTable::addColumn(const QString &title, const QString &field)
{
    return addColumn(DataTableColumn::make(title, field));
}

DataTable &DataTable::addColumn(const QString &title, std::function<QVariant(const SqlRow &)> value,
                                DataTableColumn::Kind kind)
{
    DataTableColumn column = DataTableColumn::make(title, QString(), kind);
    column.value = std::move(value);
    return addColumn(column);
}

DataTable &DataTable::addNameColumn(const QString &title, const QString &field)
{
    return addColumn(DataTableColumn::make(title, field, DataTableColumn::Kind::Name));
}

DataTable &DataTable::addAvatarNameColumn(const QString &title, std::function<QString(const SqlRow &)> avatar,
                                           std::function<QString(const SqlRow &)> placeholder, const QString &field)
{
    DataTableColumn column = DataTableColumn::make(title, field, DataTableColumn::Kind::Name);
    column.avatar = std::move(avatar);
    column.avatarText = std::move(placeholder);
    return addColumn(column);
}

DataTable &DataTable::addActiveColumn(const QString &title, const QString &field)
{
    return addColumn(DataTableColumn::make(title.isEmpty() ? t("Status") : title, field, DataTableColumn::Kind::Active));
}

void DataTable::refreshColumns()
{
    m_model->setColumns(m_columns);
    for (int i = 0; i < m_columns.size(); ++i) {
        // A width of 0 or less means none was asked for; refreshRows() then sizes the column by
        // its content.
        if (m_columns.at(i).width > 0)
            m_view->setColumnWidth(i, m_columns.at(i).width);
    }
}

void DataTable::addRowAction(const RowAction &action)
{
    // The menu is built afresh at each click, so an action added later shows up the next time.
    // Actions keep the order in which they were added.
    m_actions.append(action);
}

void DataTable::addShowAction(std::function<void(const SqlRow &)> run, std::function<bool(const SqlRow &)> enabled)
{
    // The id becomes the menu entry's object name and is the key for setRowActionLabel().
    addRowAction({QStringLiteral("show"), t("Show Record"), KitIcons::actionIcon("SHOW"), std::move(run), std::move(enabled)});
}

void DataTable::addEditAction(std::function<void(const SqlRow &)> run, std::function<bool(const SqlRow &)> enabled)
{
    addRowAction({QStringLiteral("edit"), t("Edit Record"), KitIcons::actionIcon("EDIT"), std::move(run), std::move(enabled)});
}

void DataTable::addPrintAction(std::function<void(const SqlRow &)> run, std::function<bool(const SqlRow &)> enabled)
{
    addRowAction({QStringLiteral("print"), t("Print"), KitIcons::actionIcon("PRINT"), std::move(run), std::move(enabled)});
}

void DataTable::addDeleteAction(std::function<bool(const SqlRow &)> enabled)
{
    RowAction action{QStringLiteral("delete"), t("Delete Record"), KitIcons::actionIcon("DELETE"), {}, std::move(enabled), true};
    // The run callback asks first and deletes on acceptance. The row is captured by value, so a
    // refresh while the question is open cannot change which record is deleted.
    action.run = [this](const SqlRow &row) {
        const QString name = row.text(m_store->options().nameColumn);
        ConfirmDialog::askDelete(this, name, [this, row] { deleteRow(row); });
    };
    addRowAction(action);
}

void DataTable::deleteRow(const SqlRow &row)
{
    try {
        // A failing destroy() throws, which skips the success toast and shows the error instead.
        m_store->destroy(row.value(m_store->options().idColumn));
        ToastService::current().info(t("Confirmed Proccess"), t("Record deleted successfully"), 3000);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

QMenu *DataTable::actionMenu(int row)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowActions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A row outside the model gives an empty menu, not null, so the caller can pop it up
    // unchecked. The menu deletes itself on closing.
    if (row < 0 || row >= m_model->rowCount())
        return menu;
    // A copy of the record goes into each entry's handler, so the action works on the row that was
    // clicked even if the model is refilled meanwhile.
    const SqlRow record = m_model->row(row);
    const UiColors &colors = UiTheme::colors();
    for (const RowAction &action : std::as_const(m_actions)) {
        // An action not visible for this record is left out altogether, while one whose enabled
        // test fails is listed but greyed. Without an enabled test it can be used.
        if (!action.isVisibleFor(record))
            continue;
        const auto labelOf = m_actionLabels.constFind(action.id);
        QAction *entry = menu->addAction(KitIcons::icon(action.icon, action.danger ? colors.danger : colors.muted),
                                         labelOf != m_actionLabels.cend() ? (*labelOf)(record) : action.label);
        entry->setObjectName(action.id);
        entry->setEnabled(!action.enabled || action.enabled(record));
        const auto run = action.run;
        connect(entry, &QAction::triggered, this, [run, record] {
            if (run)
                run(record);
        });
    }
    return menu;
}

void DataTable::setRowActionLabel(const QString &id, std::function<QString(const SqlRow &)> label)
{
    // Setting a label again for the same id replaces the earlier one.
    m_actionLabels.insert(id, std::move(label));
}

void DataTable::addHeaderWidget(QWidget *widget)
{
    m_headerActions->addWidget(widget);
    // A page may add its buttons after the table first looked at its window.
    stackHeaderActions();
}

void DataTable::stackHeaderActions()
{
    // Buttons that do not fit side by side on a phone go one under the other.
    const bool stack = m_small && (m_headerActions->count() > 2
                                   || m_headerActions->sizeHint().width() > window()->width() - 2 * PhoneMargin);
    m_headerActions->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

QPushButton *DataTable::addNewButton(std::function<void()> onClick, bool allowed)
{
    auto *button = new QPushButton(KitIcons::icon(QStringLiteral("plus"), Qt::white), t("Add New"));
    button->setObjectName(QStringLiteral("addNewButton"));
    button->setProperty("variant", "primary");
    button->setCursor(Qt::PointingHandCursor);
    // Like every guarded control, a refused one stays in place, disabled.
    button->setEnabled(allowed);
    connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
    addHeaderWidget(button);
    return button;
}

void DataTable::setFooterWidget(QWidget *widget)
{
    auto *card = findChild<QWidget *>(QStringLiteral("tableCard"));
    auto *column = card ? qobject_cast<QVBoxLayout *>(card->layout()) : nullptr;
    // Inserting at the paginator's own position pushes it down, so the footer sits between the
    // rows and the paginator.
    if (column)
        column->insertWidget(column->indexOf(m_paginator), widget);
}

void DataTable::setFiltersWidget(QWidget *widget)
{
    // The table holds one filters widget: a new one replaces the old, which is deleted once
    // control is back in the event loop.
    if (m_filters)
        m_filters->deleteLater();
    m_filters = widget;
    // Position 0 is the header, so the filters go between it and the table card.
    m_column->insertWidget(1, widget);
}

void DataTable::mount()
{
    // Brings the table back to its starting state and loads page one. The load comes last, so that
    // it sees the cleared filters and search.
    m_store->resetTableData();
    {
        // Clearing the filters must not load by itself: the mount loads once below.
        QSignalBlocker block(m_store);
        m_store->resetFilters();
    }
    if (m_search)
        m_search->clear();
    load(true);
}

void DataTable::applyScan(const QString &code)
{
    // A pause left from earlier typing is dropped, and the code is searched at once.
    m_searchTimer.stop();
    if (m_search)
        m_search->setText(code);
    // setText() does not emit textEdited, so the store has to be given the code here.
    m_store->setSearch(code);
    load(true);
}

void DataTable::load(bool reset)
{
    // Whatever started this load, it covers a pending search as well, since the store already
    // holds the typed text.
    m_searchTimer.stop();
    setLoading(true);
    // first is a zero-based row offset and pages count from 1: with 20 rows a page, first 40 gives
    // 40 / 20 + 1 = page 3.
    m_store->setPage(reset ? 1 : m_store->first() / m_store->perPage() + 1);
    try {
        // The rollback clears the flag even when paginate() throws; left set, it would make the
        // table ignore the store's later dataChanged signals.
        const QScopedValueRollback<bool> inLoad(m_inLoad, true);
        m_store->paginate();
    } catch (const std::exception &error) {
        const QString message = FailureText::forUser(error);
        auto *box = new QMessageBox(QMessageBox::Warning, t("Error"), message, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // The box opens without blocking, so the lines below run while it is still on screen. A
        // failed load thus emits loadFailed() and then loaded() as well.
        box->open();
        emit loadFailed(message);
    }
    // A reset load asked for page 1, so the offset must follow, or the paginator would go on
    // showing the old page.
    if (reset)
        m_store->setFirst(0);
    // Must come before refreshRows(), which keeps the "No Data" label hidden as long as m_loading
    // is set.
    setLoading(false);
    refreshRows();
    emit loaded();
}

void DataTable::refreshRows()
{
    m_model->setRows(m_store->data());
    const auto total = m_store->total();
    // A total that is not yet known reaches the paginator as 0.
    m_paginator->setState(m_store->first(), m_store->perPage(), total.value_or(0));
    m_empty->setVisible(m_model->rowCount() == 0 && !m_loading);
    m_empty->setGeometry(m_view->viewport()->rect());
    // Measures the contents first; the loop then adjusts the result. A fixed width replaces the
    // measured one, otherwise 24 pixels are added with 110 as the least: a content width of 60
    // gives 84 and so 110, while 200 gives 224.
    m_view->resizeColumnsToContents();
    // The last column stretches over what is left.
    for (int i = 0; i + 1 < m_columns.size(); ++i) {
        if (m_columns.at(i).width > 0)
            m_view->setColumnWidth(i, m_columns.at(i).width);
        else
            m_view->setColumnWidth(i, qMax(m_view->columnWidth(i) + 24, 110));
    }
}

void DataTable::setLoading(bool loading)
{
    m_loading = loading;
    m_bar->setVisible(loading);
    // Starting a load hides the label at once, but ending one does not bring it back:
    // refreshRows() does that when it finds no rows.
    if (loading)
        m_empty->hide();
}

void DataTable::updateScanVisibility()
{
    // The camera action is offered on small screens, and the choice is made anew at each resize.
    if (m_scanAction)
        m_scanAction->setVisible(BarcodeScanButton::isSmallScreen(this));
}

void DataTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_empty->setGeometry(m_view->viewport()->rect());
    updateScanVisibility();
}

bool DataTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        m_empty->setGeometry(m_view->viewport()->rect());
    // The event is passed on, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
