/*
 * Runs the barcode labels page: a search panel feeds products into a BarcodeLabelStore, a second
 * panel lists the chosen rows with their counts, and a third edits the label options. The store's
 * two signals drive the redrawing of results and chosen rows, so the buttons just change the
 * store. Options take another path: a control calls setOption, which updates m_options, redraws
 * what depends on it and starts a delayed save. Printing combines the store's rows, the packing
 * date and the options.
 */
#include "app/printing/ui/BarcodeLabelsPage.h"

#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/printing/LabelDocument.h"
#include "app/printing/LabelPreset.h"
#include "app/printing/LabelPrinter.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/PrintSettings.h"
#include "app/printing/ui/HtmlPreview.h"
#include "app/rules/Formatting.h"
#include "app/rules/SettingKeys.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormDate.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormSwitch.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/PerBranchBadge.h"
#include "app/shell/ui/ToggleSwitch.h"
#include "app/shell/ui/layout/NoAccessPage.h"
#include "host/print/engine/DocumentRenderer.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Counted from the last keystroke, since typing restarts the timer.
constexpr int SearchDelayMs = 400;
constexpr int SaveDelayMs = 500;
constexpr int LoadMoreMarginPx = 80;

// Builds a titled frame and hands its layout back through body, so the caller can add its own
// widgets under the heading. The frame has no parent yet; the layout or scroll area it is put into
// takes ownership.
QFrame *card(const QString &title, const QString &note, QVBoxLayout **body)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("card"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);
    if (!note.isEmpty()) {
        auto *line = new QLabel(note);
        line->setObjectName(QStringLiteral("fieldNote"));
        line->setWordWrap(true);
        layout->addWidget(line);
    }
    *body = layout;
    return frame;
}

// Pairs of option key and label text. The order here is the order of the switches on the page.
const char *const kSwitches[][2] = {
    {"show_store_name", "Store Name"},   {"show_name", "Product Name"},        {"show_price", "Sale Price"},
    {"show_code", "Barcode Number"},     {"show_packing_date", "Packing Date"}, {"show_expiry_date", "Expiry Date"},
    {"show_expire_after", "Expire After"},
};

// These switches make sense only in a shop that tracks expiry, and are left out of the panel
// otherwise.
bool isExpirySwitch(const QString &key)
{
    return key == QLatin1String("show_packing_date") || key == QLatin1String("show_expiry_date") ||
           key == QLatin1String("show_expire_after");
}

} // namespace

// The order matters: options are read before the panels are built from them, and the store's
// signals are connected after the panels exist, because refreshResults uses its widgets without
// checking for null.
BarcodeLabelsPage::BarcodeLabelsPage(PageSession &session, QWidget *parent)
    : QWidget(parent), m_session(session), m_searchTimer(new QTimer(this)), m_saveTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("barcodeLabelsPage"));
    session.settings().load();
    m_options = session.settings().labelOptions();
    // A preset id that findLabelPreset does not give back is unknown, so the first preset replaces
    // it and the size field and preview start from a real one. The replacement stays in memory
    // until some option is saved.
    if (findLabelPreset(m_options.value(QStringLiteral("preset")).toString()).id != m_options.value(QStringLiteral("preset")).toString())
        m_options.insert(QStringLiteral("preset"), LabelPreset::LABEL_PRESETS().first().id);

    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(SearchDelayMs);
    // The text is read when the timer fires, so the search uses what stands in the field then, not
    // what stood there at the keystroke.
    connect(m_searchTimer, &QTimer::timeout, this, [this] { m_store.searchProducts(m_search->text()); });
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(SaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &BarcodeLabelsPage::saveOptions);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(16);
    auto *title = new QLabel(t(QStringLiteral("Barcode Labels")));
    title->setObjectName(QStringLiteral("pageTitle"));
    column->addWidget(title);

    auto *panels = new QHBoxLayout;
    panels->setSpacing(16);
    panels->addWidget(buildSearchPanel(), 4);
    auto *right = new QWidget;
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(16);
    // The chosen products and their "Print" first, where a laptop's screen shows them; the
    // label options, set once, under them.
    rightColumn->addWidget(buildSelectedPanel(), 1);
    rightColumn->addWidget(buildOptionsPanel());
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(right);
    panels->addWidget(scroll, 6);
    column->addLayout(panels, 1);

    connect(&m_store, &BarcodeLabelStore::resultsChanged, this, &BarcodeLabelsPage::refreshResults);
    connect(&m_store, &BarcodeLabelStore::itemsChanged, this, &BarcodeLabelsPage::refreshItems);
    // The slots are connected by now, so whatever the reset and the first, empty search signal
    // reaches the lists.
    m_store.reset();
    m_store.searchProducts(QString());
    // The panels connect their fields after filling them, so nothing has drawn the preview or
    // settled the date field yet.
    refreshPreview();
    refreshDateField();
}

// The page is built inside the callback, so its loading and first search happen when
// NoAccessPage::frame asks for it, not before.
QWidget *BarcodeLabelsPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    return NoAccessPage::frame(session, t(QStringLiteral("Barcode Labels")), QStringLiteral("barcode_labels.view"),
                               [&session](QWidget *frame) { return new BarcodeLabelsPage(session, frame); }, parent);
}

// Three ways lead to a search: typing waits for the pause, while Enter and a scanned code search
// at once.
QWidget *BarcodeLabelsPage::buildSearchPanel()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = card(t(QStringLiteral("Select Products")), t(QStringLiteral("Only products with a barcode are listed")), &body);
    auto *row = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("labelSearch"));
    m_search->setPlaceholderText(t(QStringLiteral("Search by name, SKU or barcode")));
    m_search->setClearButtonEnabled(true);
    // textEdited reports the user's edits and not setText, so filling in a scanned code does not
    // start the timer. Starting a running timer begins its wait again.
    connect(m_search, &QLineEdit::textEdited, this, [this] { m_searchTimer->start(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // A search still waiting from the typing would repeat this one a moment later.
        m_searchTimer->stop();
        m_store.searchProducts(m_search->text());
    });
    row->addWidget(m_search, 1);
    auto *scan = new BarcodeScanButton;
    scan->setAlways(true);
    connect(scan, &BarcodeScanButton::scan, this, [this](const QString &code) {
        m_search->setText(code);
        // Typing just before the scan may have left the timer running; the code is searched once,
        // right away.
        m_searchTimer->stop();
        m_store.searchProducts(code);
    });
    row->addWidget(scan);
    auto *all = new QPushButton(t(QStringLiteral("All")));
    all->setObjectName(QStringLiteral("addAllResults"));
    all->setProperty("variant", "outlined");
    connect(all, &QPushButton::clicked, this, [this] { m_store.addAllResults(); });
    row->addWidget(all);
    body->addLayout(row);

    m_results = new QListWidget;
    m_results->setObjectName(QStringLiteral("labelResults"));
    m_results->setSelectionMode(QAbstractItemView::NoSelection);
    m_results->setMinimumHeight(260);
    connect(m_results->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Asks for more shortly before the end: with a maximum of 1000, from 920 on. The condition
        // holds for each further movement near the end, so loadMore can be called many times in a
        // row.
        if (value >= m_results->verticalScrollBar()->maximum() - LoadMoreMarginPx)
            m_store.loadMore();
    });
    body->addWidget(m_results, 1);
    m_resultsEmpty = new QLabel(t(QStringLiteral("No products found")));
    m_resultsEmpty->setObjectName(QStringLiteral("tableEmpty"));
    m_resultsEmpty->setAlignment(Qt::AlignCenter);
    body->addWidget(m_resultsEmpty);
    return frame;
}

// The size field and switches go through setOption and are saved. The packing date is different:
// it redraws the preview and is used in printing, but never enters the options.
QWidget *BarcodeLabelsPage::buildOptionsPanel()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = card(t(QStringLiteral("Label Options")), t(QStringLiteral("Choose the label size and what to show on it")), &body);
    auto *badgeRow = new QHBoxLayout;
    badgeRow->addWidget(new PerBranchBadge(m_session.settings().allowBranches()));
    badgeRow->addStretch();
    body->addLayout(badgeRow);

    auto *previewTitle = new QLabel(t(QStringLiteral("Live Preview")));
    previewTitle->setObjectName(QStringLiteral("fieldLabel"));
    body->addWidget(previewTitle);
    m_preview = new HtmlPreview;
    m_preview->setMinimumHeight(170);
    body->addWidget(m_preview);

    auto *size = new FormSelect(QStringLiteral("preset"));
    size->setLabel(t(QStringLiteral("Label Size")));
    SelectOptions presets;
    for (const LabelPreset &preset : LabelPreset::LABEL_PRESETS())
        presets.append({preset.id, t(preset.title), {}, {}});
    size->setOptions(presets);
    // The value is set before the signal is connected, so filling the field cannot count as a
    // change and start a save.
    size->setValue(m_options.value(QStringLiteral("preset")).toString());
    connect(size, &FormField::edited, this, [this, size] { setOption(QStringLiteral("preset"), size->value()); });
    body->addWidget(size);

    m_packingDate = new FormDate(QStringLiteral("packing_date"));
    m_packingDate->setLabel(t(QStringLiteral("Packing Date")));
    // Starts at today whenever the page is built, since the date is not stored.
    m_packingDate->setValue(Clock::current().now().date());
    connect(m_packingDate, &FormField::valueChanged, this, [this] { refreshPreview(); });
    body->addWidget(m_packingDate);

    const bool allowExpiry = m_session.settings().allowExpiry();
    auto *switches = new QGridLayout;
    switches->setHorizontalSpacing(16);
    int index = 0;
    for (const auto &entry : kSwitches) {
        const QString key = QString::fromLatin1(entry[0]);
        // A skipped switch does not advance the index, so the grid has no holes.
        if (isExpirySwitch(key) && !allowExpiry)
            continue;
        auto *field = new FormSwitch(key);
        field->setLabel(t(QString::fromLatin1(entry[1])));
        field->setValue(m_options.value(key).toBool());
        connect(field, &FormField::edited, this, [this, key, field] { setOption(key, field->value()); });
        // Two to a row: index 3 lands in row 1, column 1. With all seven shown, the last stands
        // alone in row 3.
        switches->addWidget(field, index / 2, index % 2);
        ++index;
    }
    body->addLayout(switches);
    return frame;
}

// Creates the table with its total, buttons and notes, then fills them from the store.
QWidget *BarcodeLabelsPage::buildSelectedPanel()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = card(t(QStringLiteral("Selected Products")), {}, &body);
    auto *row = new QHBoxLayout;
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("labelsTotal"));
    row->addWidget(m_total);
    row->addStretch();
    m_clear = new QPushButton(t(QStringLiteral("Clear All")));
    m_clear->setProperty("variant", "text");
    connect(m_clear, &QPushButton::clicked, this, [this] { m_store.clear(); });
    row->addWidget(m_clear);
    m_print = new QPushButton(t(QStringLiteral("Print")));
    m_print->setObjectName(QStringLiteral("printLabels"));
    m_print->setProperty("variant", "primary");
    m_print->setIcon(KitIcons::icon(QStringLiteral("print"), Qt::white));
    connect(m_print, &QPushButton::clicked, this, &BarcodeLabelsPage::print);
    row->addWidget(m_print);
    body->addLayout(row);

    m_items = new QTableWidget(0, 4);
    m_items->setObjectName(QStringLiteral("selectedLabels"));
    m_items->setHorizontalHeaderLabels({t(QStringLiteral("Product")), t(QStringLiteral("Sale Price")),
                                        t(QStringLiteral("Labels Count")), QString()});
    m_items->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_items->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The count and delete cells hold widgets, which content sizing does not see.
    m_items->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    m_items->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Fixed);
    // The heading is translated, so the column widens when its text needs more than 120 pixels.
    m_items->setColumnWidth(2, std::max(120, m_items->horizontalHeader()->sectionSizeHint(2)));
    m_items->setColumnWidth(3, 52);
    m_items->verticalHeader()->hide();
    m_items->setSelectionMode(QAbstractItemView::NoSelection);
    m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_items->setMinimumHeight(200);
    body->addWidget(m_items, 1);
    m_itemsEmpty = new QLabel(t(QStringLiteral("Add products from the list to print their barcode labels")));
    m_itemsEmpty->setObjectName(QStringLiteral("tableEmpty"));
    m_itemsEmpty->setAlignment(Qt::AlignCenter);
    m_itemsEmpty->setWordWrap(true);
    body->addWidget(m_itemsEmpty);
    m_barsNote = new QLabel;
    m_barsNote->setObjectName(QStringLiteral("labelsWithoutBars"));
    m_barsNote->setWordWrap(true);
    body->addWidget(m_barsNote);
    // Must stay after the widgets above are made: refreshItems sets the total, buttons, empty text
    // and bars note, and checks only the table and the bars note for null.
    refreshItems();
    return frame;
}

// Changes one option and redraws what depends on it. It does not touch the controls, so a caller
// other than a control leaves the switch or size field showing its old value.
void BarcodeLabelsPage::setOption(const QString &key, const QVariant &value)
{
    m_options.insert(key, QJsonValue::fromVariant(value));
    refreshPreview();
    // The label size decides which codes fit as bars, so the note can change without any change in
    // the rows.
    refreshBarsNote();
    refreshDateField();
    // Restarting the timer merges quick changes: edits at 0, 200 and 400 ms lead to one save at
    // 900 ms.
    m_saveTimer->start();
}

// Stores the whole options object as one compact JSON text, so a save replaces the earlier text
// rather than a single key.
void BarcodeLabelsPage::saveOptions()
{
    // A direct call, such as the one from print, would otherwise be followed by the timer saving
    // the same options again.
    m_saveTimer->stop();
    try {
        m_session.settings().set(QStringLiteral("label_options"),
                                 QString::fromUtf8(QJsonDocument(m_options).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &error) {
        // The page keeps what the user chose; the next change tries again.
        ErrorToast::show(error);
    }
}

// Rebuilds the list from the store's results; clearing it also drops the row widgets set on the
// old items.
void BarcodeLabelsPage::refreshResults()
{
    m_results->clear();
    for (const LabelRow &row : m_store.results()) {
        auto *item = new QListWidgetItem(m_results);
        auto *line = new QWidget;
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(8, 4, 8, 4);
        QString detail = row.barcode;
        // A price of zero is left out, so the row shows the barcode alone.
        if (row.salePrice != 0)
            detail += QStringLiteral(" • ") + formatMoney(row.salePrice);
        // The label is rich text, so name and detail are escaped; a name such as "A<B" would
        // otherwise be read as markup.
        auto *text = new QLabel(QStringLiteral("<b>%1</b><br><span style=\"color:#71717a\">%2</span>")
                                    .arg(row.name.toHtmlEscaped(), detail.toHtmlEscaped()));
        text->setTextFormat(Qt::RichText);
        layout->addWidget(text, 1);
        auto *add = new QToolButton;
        add->setObjectName(QStringLiteral("addLabelRow"));
        add->setIcon(KitIcons::icon(QStringLiteral("plus")));
        add->setToolTip(t(QStringLiteral("Add")));
        // The click may come after the store has replaced its results, so the handler keeps its
        // own copy instead of a reference into them.
        const LabelRow copy = row;
        connect(add, &QToolButton::clicked, this, [this, copy] { m_store.add(copy); });
        layout->addWidget(add);
        // The item does not know the size of the widget laid over it; without this hint the
        // two-line text would be squeezed into a plain row's height.
        item->setSizeHint(line->sizeHint());
        m_results->setItemWidget(item, line);
    }
    // The empty message waits until a search has been made, so it does not claim a lack of
    // products beforehand.
    m_resultsEmpty->setVisible(m_store.searched() && m_store.results().isEmpty());
}

// Brings the table and the widgets around it in line with the store. Rows are written anew, and
// setting a cell's item or widget replaces the one that was there.
void BarcodeLabelsPage::refreshItems()
{
    if (!m_items)
        return;
    const QList<LabelRow> &items = m_store.items();
    m_items->setRowCount(int(items.size()));
    for (int r = 0; r < items.size(); ++r) {
        const LabelRow &row = items.at(r);
        auto *name = new QTableWidgetItem(QStringLiteral("%1\n%2").arg(row.name, row.barcode));
        m_items->setItem(r, 0, name);
        m_items->setItem(r, 1, new QTableWidgetItem(row.salePrice != 0 ? formatMoney(row.salePrice) : QStringLiteral("-")));
        auto *count = new QSpinBox;
        // The range comes before the value because the spin box clamps to it. Both come before the
        // connect, so filling the row does not write back to the store.
        count->setRange(1, 999);
        count->setValue(row.qty);
        // Handlers hold the key and not the row number, which would point at another product once
        // a row above is removed.
        const QString key = row.key;
        connect(count, &QSpinBox::valueChanged, this, [this, key](int value) {
            // With the store's signals blocked, this change cannot run refreshItems, which would
            // replace the very spin box being edited.
            const QSignalBlocker block(&m_store);
            m_store.setCount(key, value);
            // The blocked signal would have refreshed the total, so it is set here by hand.
            m_total->setText(t(QStringLiteral("Total Labels")) + QStringLiteral(": %1").arg(m_store.totalLabels()));
        });
        m_items->setCellWidget(r, 2, count);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeLabelRow"));
        remove->setFixedSize(32, 32);
        remove->setIcon(KitIcons::icon(QStringLiteral("trash"), QColor(QStringLiteral("#ef4444"))));
        remove->setToolTip(t(QStringLiteral("Delete")));
        connect(remove, &QToolButton::clicked, this, [this, key] { m_store.remove(key); });
        // The button has a fixed size, and the wrapping cell centres it in the column.
        auto *cell = new QWidget;
        auto *centred = new QHBoxLayout(cell);
        centred->setContentsMargins(0, 0, 0, 0);
        centred->addWidget(remove, 0, Qt::AlignCenter);
        m_items->setCellWidget(r, 3, cell);
    }
    // The first column holds name and barcode on two lines, which need more than the default row
    // height.
    m_items->resizeRowsToContents();
    const bool empty = items.isEmpty();
    m_items->setVisible(!empty);
    m_itemsEmpty->setVisible(empty);
    // Printing and clearing are offered only while something is chosen; print checks again because
    // it can be called from outside.
    m_print->setEnabled(!empty);
    m_clear->setEnabled(!empty);
    m_total->setText(t(QStringLiteral("Total Labels")) + QStringLiteral(": %1").arg(m_store.totalLabels()));
    refreshBarsNote();
}

void BarcodeLabelsPage::refreshBarsNote()
{
    if (!m_barsNote)
        return;
    // Codes too long for the chosen label (or not printable as bars) print their digits alone:
    // say which, before the stickers come out.
    const QString note = LabelDocument::withoutBarsNote(m_store.items(), m_options);
    m_barsNote->setVisible(!note.isEmpty());
    m_barsNote->setText(note);
}

// Draws a made-up product with the current options, so the preview works before anything is
// chosen.
void BarcodeLabelsPage::refreshPreview()
{
    if (!m_preview)
        return;
    LabelRow sample;
    sample.name = t(QStringLiteral("Sample Product"));
    sample.barcode = QStringLiteral("6901234567892");
    sample.price = formatMoney(19.99);
    const QDate packed = m_packingDate ? m_packingDate->value().toDate() : Clock::current().now().date();
    sample.packingDate = packed.toString(Qt::ISODate);
    // Six months match the text below. addMonths falls back to the month's last day: packed on 31
    // August, the sample expires at the end of February.
    sample.expiryDate = packed.addMonths(6).toString(Qt::ISODate);
    sample.expireAfter = LabelPrinter::expireAfterText(6, QStringLiteral("months"));
    // The store name goes into a copy, so it is not saved along with the label options.
    QJsonObject options = m_options;
    options.insert(QStringLiteral("store_name"), m_session.settings().storeName());
    const QSizeF size = LabelDocument::previewSize(options.value(QStringLiteral("preset")).toString());
    m_preview->setHtml(LabelDocument::previewHtml(sample, options), size.width(), 1.6);
}

// The packing date is needed for printing itself and for the expiry date. With neither shown, or
// expiry turned off for the shop, the field is hidden; its value stays.
void BarcodeLabelsPage::refreshDateField()
{
    const bool dates = m_options.value(QStringLiteral("show_packing_date")).toBool() ||
                       m_options.value(QStringLiteral("show_expiry_date")).toBool();
    if (m_packingDate)
        m_packingDate->setVisible(m_session.settings().allowExpiry() && dates);
}

// Builds print-ready rows without changing the store's own. The packing date is passed on even
// while its field is hidden, together with whether the shop allows expiry.
QList<LabelRow> BarcodeLabelsPage::rowsToPrint() const
{
    const bool allowExpiry = m_session.settings().allowExpiry();
    const QDate packed = m_packingDate ? m_packingDate->value().toDate() : QDate();
    QList<LabelRow> rows;
    for (const LabelRow &row : m_store.items())
        rows.append(LabelPrinter::withPrintTexts(row, allowExpiry, packed, [](double amount) { return formatMoney(amount); }));
    return rows;
}

void BarcodeLabelsPage::print()
{
    if (m_store.items().isEmpty())
        return;
    // A change still waiting for its delay is saved now. A failed save shows its message and
    // printing goes on, using the options in memory.
    if (m_saveTimer->isActive())
        saveOptions();
    QJsonObject options = m_options;
    options.insert(QStringLiteral("store_name"), m_session.settings().storeName());
    // The callback draws label HTML into an image of the width asked for, and the print settings
    // are read afresh for each print.
    LabelPrinter::printLabels(rowsToPrint(), options, PrintSettings::fromStore(m_session.settings()), m_session.store<PrintDispatch>(),
                              [](const QString &html, int width) { return DocumentRenderer::renderImage(html, width, 1.0); });
}
