/*
 * Builds the till's product side and keeps it in step with the product store. Typing and the
 * category chips write to the store's filter; the page answers the store's signals by calling
 * refreshHeader() and rebuildCategoryChips(), which read the result back from the store. The
 * column, panel and dialog keys only emit signals, and the checked state of the first two returns
 * through arrange(). The grid, the empty state and the placeholders share one place in the column,
 * and refreshHeader() picks between them.
 */
#include "app/pos/ui/TillGridPanel.h"

#include "app/i18n/Translator.h"
#include "app/pos/ScanResult.h"
#include "app/pos/TillGridFilter.h"
#include "app/pos/TillLayoutPrefs.h"
#include "app/pos/TillProductStore.h"
#include "app/pos/TillSession.h"
#include "app/pos/ui/ProductGrid.h"
#include "app/pos/ui/TillButtons.h"
#include "app/pos/ui/TillGridSkeleton.h"
#include "app/shell/AuthStore.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/SearchInput.h"
#include "app/shell/ui/UiTheme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

TillGridPanel::TillGridPanel(PageSession &session, TillSession &till, ScanHandler scan, QWidget *parent)
    : QWidget(parent), m_session(session), m_till(till)
{
    setObjectName(QStringLiteral("tillGridPanel"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 8);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new QLabel(t("Point of Sale"));
    m_title->setObjectName(QStringLiteral("tillTitle"));
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("tillSubtitle"));
    titles->addWidget(m_title);
    titles->addWidget(m_count);
    // While the list loads the count would be wrong: a grey bar stands in its place.
    m_countSkeleton = new QWidget;
    m_countSkeleton->setObjectName(QStringLiteral("tillSkeletonBar"));
    m_countSkeleton->setAttribute(Qt::WA_StyledBackground);
    m_countSkeleton->setFixedSize(140, 12);
    m_countSkeleton->hide();
    titles->addWidget(m_countSkeleton);
    head->addLayout(titles);
    head->addStretch();
    auto *shortcutsButton = TillButtons::tool(QStringLiteral("bolt"), t("Keyboard shortcuts"));
    // tool() makes its buttons checkable; this one opens a list and has no state to show.
    shortcutsButton->setCheckable(false);
    connect(shortcutsButton, &QToolButton::clicked, this, &TillGridPanel::shortcutsRequested);
    head->addWidget(shortcutsButton);
    m_shortcutsButton = shortcutsButton;
    // A button group is exclusive by default, so one column key at most stays pressed; the keys
    // that arrange() hides belong to it too.
    auto *columnsGroup = new QButtonGroup(this);
    // 2 to 4 columns on wide screens, 1 or 2 on small ones: arrange() shows the pair.
    for (int n = 1; n <= 4; ++n) {
        auto *button = TillButtons::tool(QStringLiteral("th-large"), t("{n} columns", {{"n", QString::number(n)}}));
        // The number takes the place of the icon that tool() has just set.
        button->setIcon({});
        button->setText(QString::number(n));
        button->setMinimumWidth(30);
        columnsGroup->addButton(button);
        m_columnButtons.append(button);
        // Only asks for the count: the page stores it for the present screen size and hands the
        // result back through arrange().
        connect(button, &QToolButton::clicked, this, [this, n] { emit columnsChosen(n); });
        head->addWidget(button);
    }
    m_twoPanels = TillButtons::tool(QStringLiteral("columns"), t("Two panels"));
    m_threePanels = TillButtons::tool(QStringLiteral("bars"), t("Three panels"));
    auto *modes = new QButtonGroup(this);
    modes->addButton(m_twoPanels);
    modes->addButton(m_threePanels);
    connect(m_twoPanels, &QToolButton::clicked, this, [this] { emit layoutModeChosen(QStringLiteral("2")); });
    connect(m_threePanels, &QToolButton::clicked, this, [this] { emit layoutModeChosen(QStringLiteral("3")); });
    head->addWidget(m_twoPanels);
    head->addWidget(m_threePanels);
    column->addLayout(head);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("tillSearch"));
    m_search->setPlaceholderText(t("Search by name, SKU or barcode"));
    SearchInput::limit(m_search);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(KitIcons::icon(QStringLiteral("search"), {}, 16), QLineEdit::LeadingPosition);
    // Runs on each change of the text, also when code clears the field, as the page does after a
    // scan that added to the cart.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_till.products().setSearch(text); });
    searchRow->addWidget(m_search, 1);
    // The camera reads into the same path as a wedge scan and stays open for the next code.
    m_camera = new BarcodeScanButton;
    m_camera->setContinuous(true);
    // The handler outlives this constructor, so it takes the scan function over by move; the
    // parameter must not be used after this line.
    m_camera->setHandler([scan = std::move(scan)](const QString &code) {
        const ScanResult result = scan(code);
        return ScanReply(result.ok, result.message);
    });
    searchRow->addWidget(m_camera);
    m_filters = TillButtons::header(QStringLiteral("filter"), t("Filters"));
    connect(m_filters, &QPushButton::clicked, this, &TillGridPanel::filtersRequested);
    searchRow->addWidget(m_filters);
    column->addLayout(searchRow);

    m_chips = new QWidget;
    m_chipRow = new QHBoxLayout(m_chips);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(6);
    auto *chipScroll = new QScrollArea;
    chipScroll->setWidget(m_chips);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(40);
    chipScroll->viewport()->setAutoFillBackground(false);
    m_chips->setAutoFillBackground(false);
    chipScroll->setObjectName(QStringLiteral("tillChips"));
    column->addWidget(chipScroll);

    m_grid = new ProductGrid(m_till.products());
    // Starts with the count kept for larger screens; arrange() replaces it where the small
    // screen's own count applies.
    m_grid->setColumns(TillLayoutPrefs(m_session.localStorage()).gridColumns());
    connect(m_grid, &ProductGrid::productActivated, this, &TillGridPanel::productActivated);
    connect(m_grid, &ProductGrid::removeOneRequested, this, [this](qint64 id) { m_till.removeOneByProduct(id); });
    column->addWidget(m_grid, 1);
    // Grid, empty state and placeholders are added with the same stretch of 1, so whichever
    // refreshHeader() shows fills the whole space.
    m_empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch();
    m_noData = new QLabel(t("No Data"));
    m_noData->setObjectName(QStringLiteral("tillEmpty"));
    m_noData->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_noData);
    m_addProduct = new QPushButton;
    m_addProduct->setObjectName(QStringLiteral("tillAddProduct"));
    m_addProduct->setIcon(KitIcons::icon(QStringLiteral("plus"), UiTheme::colors().primaryText, 16));
    m_addProduct->setCursor(Qt::PointingHandCursor);
    connect(m_addProduct, &QPushButton::clicked, this, &TillGridPanel::createProductRequested);
    emptyColumn->addWidget(m_addProduct, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();
    m_empty->hide();
    column->addWidget(m_empty, 1);
    m_skeleton = new TillGridSkeleton;
    m_skeleton->hide();
    column->addWidget(m_skeleton, 1);
}

void TillGridPanel::arrange(bool small, int columns, const QString &layoutMode)
{
    m_shortcutsButton->setVisible(!small);
    m_camera->updateVisibility();
    // The page calls this on every resize, so the grid is told only about a real change.
    if (m_grid->columns() != columns)
        m_grid->setColumns(columns);
    for (int i = 0; i < m_columnButtons.size(); ++i) {
        const int n = i + 1;
        m_columnButtons[i]->setVisible(small ? n <= 2 : n >= 2);
        m_columnButtons[i]->setChecked(n == columns);
    }
    // Two panels is the fallback: a mode other than "3" checks this key.
    m_twoPanels->setChecked(layoutMode != QLatin1String("3"));
    m_threePanels->setChecked(layoutMode == QLatin1String("3"));
}

void TillGridPanel::rebuildCategoryChips()
{
    // takeAt() hands over the layout item but leaves its widget alive, so both are deleted; the
    // closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_chipRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const TillProductStore &store = m_till.products();
    const bool shown = m_session.settings().allowCategory() && !store.categories().isEmpty();
    // m_chips sits in the scroll area's viewport, so two parents up is the scroll area itself.
    // Hiding that one takes its fixed 40 pixels out of the column; another wrapper in between
    // would make this reach the wrong widget.
    m_chips->parentWidget()->parentWidget()->setVisible(shown);
    if (!shown)
        return;
    auto *group = new QButtonGroup(m_chips);
    const auto addChip = [&](const QString &name, const QVariant &id) {
        auto *chip = new QPushButton(name);
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setCursor(Qt::PointingHandCursor);
        // Ids are compared as text, so a number 5 and a string "5" match; with no category chosen
        // both sides are empty for "All categories", which is then checked.
        chip->setChecked(store.filter().categoryId.toString() == id.toString());
        group->addButton(chip);
        connect(chip, &QPushButton::clicked, this, [this, id] {
            // Copies the present filter and changes one field, so search text, brand, warranty and
            // offer choice stay.
            TillGridFilter filter = m_till.products().filter();
            filter.categoryId = id;
            m_till.products().setFilter(filter);
        });
        m_chipRow->addWidget(chip);
    };
    addChip(t("All categories"), QVariant());
    for (const SqlRow &category : store.categories())
        addChip(category.text("name"), category.value("id"));
    m_chipRow->addStretch();
}

// Called on changes of the filter, the products or the loading state. With tiles to show, the grid
// stands, even while the rest still loads. With none, the placeholders stand during loading and
// the empty state afterwards.
void TillGridPanel::refreshHeader()
{
    const TillProductStore &store = m_till.products();
    // A large catalogue opens on its first tiles; until the rest arrives, counts and empty
    // searches would be wrong, so placeholders stand in for them.
    const bool loading = store.loadingAll();
    m_count->setText(t("{n} products available", {{"n", QString::number(store.filtered().size())}}));
    m_count->setVisible(!loading);
    m_countSkeleton->setVisible(loading);
    const int active = store.filter().activeCount();
    // Two active filters give "Filters (2)"; none gives the bare word.
    m_filters->setText(active > 0 ? t("Filters") + QStringLiteral(" (%1)").arg(active) : t("Filters"));
    const bool empty = store.filtered().isEmpty();
    m_grid->setVisible(!empty);
    m_empty->setVisible(empty && !loading);
    // Set on each call, so the placeholders have the grid's present column count before they are
    // shown.
    m_skeleton->setColumns(m_grid->columns(), ProductGrid::TILE_HEIGHT);
    m_skeleton->setVisible(empty && loading);
    const QString typed = m_search->text().trimmed();
    // Offered once loading is done, since the product may still be on its way; the name is the
    // trimmed text, so spaces alone offer nothing.
    const bool offerNew = !loading && empty && !typed.isEmpty() && m_session.settings().allowPosCreateProduct() &&
                          m_session.auth().hasPermission(QStringLiteral("products.create"));
    m_addProduct->setVisible(offerNew);
    if (offerNew)
        m_addProduct->setText(t("Add \"{name}\" as a new product", {{"name", typed}}));
    for (QPushButton *chip : m_chips->findChildren<QPushButton *>())
        chip->setChecked(false);
}
