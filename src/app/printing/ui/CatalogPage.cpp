/*
 * Lets the user narrow a product list, see it as a catalogue and print it. Filter changes reach
 * fetch(), which copies the controls into the store, queries it and ends in refresh(), which
 * updates the notes, buttons and picture. The offer switch skips the query, as it alters only how
 * loaded products are shown. Preview and print share documentRequest() and differ in the products
 * passed and the screen flag. Printing builds the HTML on a worker thread and returns to the
 * window's thread for the dispatch, with m_printing barring a second run meanwhile.
 */
#include "app/printing/ui/CatalogPage.h"

#include "app/i18n/Translator.h"
#include "app/printing/CatalogDocument.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/PrintSettings.h"
#include "app/printing/ui/CatalogMeasure.h"
#include "app/printing/ui/HtmlPreview.h"
#include "app/rules/CatalogDesign.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormChipsSelect.h"
#include "app/shell/ui/FormSwitch.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/NoAccessPage.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Each edit restarts the single-shot timer, so keys at 0, 200 and 500 ms lead to one fetch at 900
// ms.
constexpr int SearchDelayMs = 400;

// `body` must not be null: it receives the inner layout, which the frame owns. The frame itself
// has no parent until the caller adds it to a layout.
QFrame *card(QVBoxLayout **body)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("card"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);
    *body = layout;
    return frame;
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("dialogTitle"));
    return label;
}

QLabel *note(const QString &text = {})
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("fieldNote"));
    label->setWordWrap(true);
    return label;
}

// A value that cannot convert to a list gives no ids, and an entry that is no number becomes 0.
QList<qint64> idsOf(const QVariant &values)
{
    QList<qint64> ids;
    for (const QVariant &value : values.toList())
        ids.append(value.toLongLong());
    return ids;
}

SelectOptions optionsOf(const QList<CatalogStore::Option> &list)
{
    SelectOptions options;
    for (const CatalogStore::Option &option : list)
        options.append({option.id, option.name, {}, {}});
    return options;
}

} // namespace

// Settings are loaded before any control is built, because they decide which filters exist and how
// the offer switch starts. The closing calls need the labels, buttons and preview in place, as
// refresh() uses them directly.
CatalogPage::CatalogPage(PageSession &session, QWidget *parent)
    : QWidget(parent), m_session(session), m_searchTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("catalogPage"));
    session.settings().load();
    const SettingStore &settings = session.settings();
    m_includeOffers = settings.catalogOptions().value(QStringLiteral("show_offer")).toBool();
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(SearchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &CatalogPage::fetch);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(28, 24, 28, 24);
    page->setSpacing(16);
    auto *title = new QLabel(t(QStringLiteral("Product Catalog")));
    title->setObjectName(QStringLiteral("pageTitle"));
    page->addWidget(title);

    auto *panels = new QHBoxLayout;
    panels->setSpacing(16);
    auto *side = new QWidget;
    auto *sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(16);

    // Filters.
    QVBoxLayout *filters = nullptr;
    QFrame *filterCard = card(&filters);
    filters->addWidget(heading(t(QStringLiteral("Filters"))));
    filters->addWidget(note(t(QStringLiteral("Only active products are printed"))));
    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("catalogSearch"));
    m_search->setPlaceholderText(t(QStringLiteral("Search by name, SKU or barcode")));
    m_search->setClearButtonEnabled(true);
    // textEdited fires for the user's edits, not for setText() or clear(), so code that changes
    // the field has to fetch by itself.
    connect(m_search, &QLineEdit::textEdited, this, [this] { m_searchTimer->start(); });
    // Enter fetches at once; stopping the timer keeps the delayed fetch from repeating the query.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        m_searchTimer->stop();
        fetch();
    });
    searchRow->addWidget(m_search, 1);
    auto *scan = new BarcodeScanButton;
    scan->setAlways(true);
    connect(scan, &BarcodeScanButton::scan, this, [this](const QString &code) {
        m_search->setText(code);
        m_searchTimer->stop();
        fetch();
    });
    searchRow->addWidget(scan);
    filters->addLayout(searchRow);
    m_store.loadFilters();
    // A filter the settings switch off is not created and its pointer stays null, which is why
    // fetch(), refresh() and Clear All test it first.
    if (settings.allowCategory()) {
        m_categories = new FormChipsSelect(QStringLiteral("categories"));
        m_categories->setLabel(t(QStringLiteral("Categories")));
        m_categories->setPlaceholder(t(QStringLiteral("All")));
        m_categories->setOptions(optionsOf(m_store.categories()));
        connect(m_categories, &FormField::valueChanged, this, [this] { fetch(); });
        filters->addWidget(m_categories);
    }
    if (settings.allowBrand()) {
        m_brands = new FormChipsSelect(QStringLiteral("brands"));
        m_brands->setLabel(t(QStringLiteral("Brands")));
        m_brands->setPlaceholder(t(QStringLiteral("All")));
        m_brands->setOptions(optionsOf(m_store.brands()));
        connect(m_brands, &FormField::valueChanged, this, [this] { fetch(); });
        filters->addWidget(m_brands);
    }
    auto *countRow = new QHBoxLayout;
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("catalogCount"));
    countRow->addWidget(m_count, 1);
    m_clear = new QPushButton(t(QStringLiteral("Clear All")));
    m_clear->setProperty("variant", "text");
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_search->clear();
        // The blockers keep each setValue() from starting a fetch of its own; the one fetch at the
        // end covers all three fields.
        if (m_categories) {
            const QSignalBlocker block(m_categories);
            m_categories->setValue(QVariantList());
        }
        if (m_brands) {
            const QSignalBlocker block(m_brands);
            m_brands->setValue(QVariantList());
        }
        fetch();
    });
    countRow->addWidget(m_clear);
    filters->addLayout(countRow);

    auto *printAll = new FormSwitch(QStringLiteral("print_all"));
    printAll->setLabel(t(QStringLiteral("Print All Products")));
    connect(printAll, &FormField::edited, this, [this, printAll] { setPrintAll(printAll->value().toBool()); });
    filters->addWidget(printAll);
    m_printAllNote = note(t(QStringLiteral("Ignore the {count} product limit and print every match"),
                            {{QStringLiteral("count"), QString::number(CatalogStore::LIMIT)}}));
    filters->addWidget(m_printAllNote);
    auto *offers = new FormSwitch(QStringLiteral("include_offers"));
    offers->setLabel(t(QStringLiteral("Include Offer Prices")));
    // Set before the connection below, so the starting value cannot run setIncludeOffers() while
    // m_offerNote is still null.
    offers->setValue(m_includeOffers);
    connect(offers, &FormField::edited, this, [this, offers] { setIncludeOffers(offers->value().toBool()); });
    filters->addWidget(offers);
    m_offerNote = note();
    filters->addWidget(m_offerNote);
    m_limitNote = note();
    m_limitNote->setObjectName(QStringLiteral("catalogLimitNote"));
    filters->addWidget(m_limitNote);
    sideColumn->addWidget(filterCard);

    // The design, chosen in the system settings.
    const CatalogDesign &design = findCatalogDesign(settings.catalogDesign());
    QVBoxLayout *designBody = nullptr;
    QFrame *designCard = card(&designBody);
    auto *designRow = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(MenuIcons::pixmap(design.icon, palette().color(QPalette::Highlight), 28, devicePixelRatioF()));
    designRow->addWidget(icon, 0, Qt::AlignTop);
    auto *designText = new QVBoxLayout;
    designText->addWidget(note(t(QStringLiteral("Catalog Design"))));
    designText->addWidget(heading(t(design.title)));
    designText->addWidget(note(t(design.hint)));
    designRow->addLayout(designText, 1);
    designBody->addLayout(designRow);
    auto *change = new QPushButton(t(QStringLiteral("Change in System Settings")));
    change->setProperty("variant", "outlined");
    connect(change, &QPushButton::clicked, this,
            [this] { m_session.router().push(QStringLiteral("system-settings.index"), {}, {{QStringLiteral("tab"), QStringLiteral("catalog")}}); });
    designBody->addWidget(change);
    sideColumn->addWidget(designCard);
    sideColumn->addStretch();

    auto *sideScroll = new QScrollArea;
    sideScroll->setWidgetResizable(true);
    sideScroll->setFrameShape(QFrame::NoFrame);
    sideScroll->setWidget(side);
    sideScroll->setMinimumWidth(320);
    // The 4 here and the 7 of the preview card are stretch factors: 1100 px of free width splits
    // into about 400 and 700, unless a minimum size demands more.
    panels->addWidget(sideScroll, 4);

    // The preview.
    QVBoxLayout *previewBody = nullptr;
    QFrame *previewCard = card(&previewBody);
    auto *previewHead = new QHBoxLayout;
    auto *previewText = new QVBoxLayout;
    previewText->addWidget(heading(t(QStringLiteral("Preview"))));
    m_previewNote = note();
    previewText->addWidget(m_previewNote);
    previewHead->addLayout(previewText, 1);
    m_print = new QPushButton(t(QStringLiteral("Print")));
    m_print->setObjectName(QStringLiteral("printCatalog"));
    m_print->setProperty("variant", "primary");
    m_print->setIcon(KitIcons::icon(QStringLiteral("print"), Qt::white));
    connect(m_print, &QPushButton::clicked, this, &CatalogPage::print);
    previewHead->addWidget(m_print, 0, Qt::AlignTop);
    previewBody->addLayout(previewHead);
    m_preview = new HtmlPreview;
    previewBody->addWidget(m_preview, 1);
    panels->addWidget(previewCard, 7);
    page->addLayout(panels, 1);

    m_store.reset();
    setIncludeOffers(m_includeOffers);
    fetch();
}

// The callback holds the session by reference, so the session must outlive the frame.
QWidget *CatalogPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    return NoAccessPage::frame(session, t(QStringLiteral("Product Catalog")), QStringLiteral("catalog.view"),
                               [&session](QWidget *frame) { return new CatalogPage(session, frame); }, parent);
}

// Before the first fetch only the note changes; afterwards refresh() rebuilds the preview, where
// documentRequest() picks up the new flag. The stored setting is left as it was.
void CatalogPage::setIncludeOffers(bool on)
{
    m_includeOffers = on;
    m_offerNote->setText(on ? t(QStringLiteral("Discounted price shown with the original struck through"))
                            : t(QStringLiteral("Sale prices only, ignoring any live offer")));
    if (m_store.fetched())
        refresh();
}

// Needs fetch(), not just refresh(): products beyond the limit have to be loaded before they can
// be printed.
void CatalogPage::setPrintAll(bool on)
{
    m_store.printAll = on;
    fetch();
}

// An absent filter counts as an empty id list. A failed query is reported as a toast and refresh()
// still runs, so the page shows whatever the store then holds.
void CatalogPage::fetch()
{
    m_store.search = m_search->text();
    m_store.categoryIds = m_categories ? idsOf(m_categories->value()) : QList<qint64>();
    m_store.brandIds = m_brands ? idsOf(m_brands->value()) : QList<qint64>();
    try {
        m_store.fetch(m_session.settings().catalogOptions().value(QStringLiteral("show_image")).toBool());
    } catch (const std::exception &error) {
        ErrorToast::show(error, t(QStringLiteral("Print")));
    }
    refresh();
}

QString CatalogPage::documentHtml(const QList<CatalogProduct> &products, bool screen) const
{
    return CatalogDocument::build(documentRequest(products, screen));
}

CatalogDocument::Request CatalogPage::documentRequest(const QList<CatalogProduct> &products, bool screen) const
{
    const SettingStore &settings = m_session.settings();
    CatalogDocument::Request request;
    request.designId = settings.catalogDesign();
    request.context = CatalogPrintContext::fromSettings(settings);
    // Overrides the stored option with the page's switch, so preview and print follow the switch
    // without saving it.
    request.context.options.insert(QStringLiteral("show_offer"), m_includeOffers);
    // Without grouping, all products go into one group with an empty name, so the builder gets
    // groups in both cases.
    request.groups = request.context.isOn("group_by_category") ? groupByCategory(products) : QList<CatalogGroup>{{QString(), products}};
    request.measure = &CatalogMeasure::height;
    request.screen = screen;
    return request;
}

void CatalogPage::refresh()
{
    const int total = m_store.total();
    m_count->setText(t(QStringLiteral("Products to print")) + QStringLiteral(": %1").arg(total));
    m_clear->setEnabled(!m_search->text().isEmpty() || (m_categories && !m_categories->isEmptyValue()) ||
                        (m_brands && !m_brands->isEmptyValue()));
    // The first text tells of products left out, the second of a long run with the limit lifted.
    // In the remaining cases the note is emptied and then hidden, so it takes no room in the
    // layout.
    if (m_store.truncated())
        m_limitNote->setText(t(QStringLiteral("Only the first {count} products are printed. Turn on Print All Products to include the rest."),
                               {{QStringLiteral("count"), QString::number(CatalogStore::LIMIT)}}));
    else if (m_store.printAll && total > CatalogStore::LIMIT)
        m_limitNote->setText(t(QStringLiteral("Printing {count} products may take a while"), {{QStringLiteral("count"), QString::number(total)}}));
    else
        m_limitNote->clear();
    m_limitNote->setVisible(!m_limitNote->text().isEmpty());
    m_previewNote->setText(total > PreviewCount
                               ? t(QStringLiteral("Showing the first {count} products"), {{QStringLiteral("count"), QString::number(PreviewCount)}})
                               : t(QStringLiteral("Choose \"Save as PDF\" in the print dialog")));
    // The m_printing test keeps a filter change during a print from enabling the button again.
    m_print->setEnabled(total > 0 && !m_printing);
    const QList<CatalogProduct> first = m_store.products().mid(0, PreviewCount);
    // The space between the side margins in CSS pixels, at 96 per inch: a 210 mm page with 10 mm
    // margins would leave 190 mm, and 190 * 96 / 25.4 is about 718 px.
    const double width = (CatalogDocument::PageWidthMm - 2 * CatalogDocument::marginMm(m_session.settings().catalogDesign())) * 96.0 / 25.4;
    m_preview->setHtml(documentHtml(first, true), width, 0.9);
}

// Calls must alternate between true and false: a second true would save the "Loading" caption as
// the text to restore. The m_printing test in print() sees to that.
void CatalogPage::setPrinting(bool printing)
{
    m_printing = printing;
    if (printing)
        m_printText = m_print->text();
    m_print->setProperty("busy", printing);
    m_print->setText(printing ? t(QStringLiteral("Loading")) : m_printText);
    // Worked out from the store again, since a fetch during the build may have left no products.
    m_print->setEnabled(!printing && !m_store.products().isEmpty());
}

void CatalogPage::print()
{
    if (m_store.products().isEmpty() || m_printing)
        return;
    // The whole shop is a hundred thousand entries measured and cut into columns: built on a
    // worker, so the window keeps answering while "Print" shows it is busy.
    setPrinting(true);
    const SettingStore &settings = m_session.settings();
    PrintLayout layout;
    // The dialog route's applyLayout() prefers this page to any the HTML names, and applies the
    // margin to all four sides in millimetres.
    layout.page = PageSetup{CatalogDocument::PageWidthMm, CatalogDocument::PageHeightMm};
    layout.marginMm = CatalogDocument::marginMm(settings.catalogDesign());
    layout.documentName = CatalogDocument::title(CatalogPrintContext::fromSettings(settings));
    const PrintSettings printSettings = PrintSettings::fromStore(settings);
    // A child of the page, so destroying the page also drops the watcher and the handler that uses
    // `this`.
    auto *watcher = new QFutureWatcher<QString>(this);
    // Layout and print settings are captured by value, so the print keeps those read at the click
    // even if the settings change during the build.
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, layout, printSettings] {
        // Deletion is deferred because the watcher is sending this very signal and its result is
        // still read below.
        watcher->deleteLater();
        // result() belongs inside the try: an exception thrown by the build on the worker comes
        // out there and ends as a toast, like a failed dispatch. Either way the button is released
        // afterwards.
        try {
            m_session.store<PrintDispatch>().printDocument(watcher->result(), printSettings, QStringLiteral("preview"), layout);
        } catch (const std::exception &error) {
            ErrorToast::show(error, t(QStringLiteral("Print")));
        }
        setPrinting(false);
    });
    // Started only after the handler is connected, so a quick build cannot finish unheard. The
    // capture calls documentRequest() here, on the window's thread; the worker then builds from
    // that request and does not go back to the page's store or settings.
    watcher->setFuture(QtConcurrent::run([request = documentRequest(m_store.products(), false)] { return CatalogDocument::build(request); }));
}
