/*
 * Lets the user search for products, tick them or drop them as chips, and hands the chosen ids
 * over in one call on Save. Loading and saving go through two functions, so the same dialog can
 * serve an assignment other than an offer's. The selected rows and the last search results are two
 * separate lists, and a tick or a chip removal changes the first and redraws both views. Widgets
 * are thrown away and rebuilt at each redraw, so the lists, not the check boxes, hold the truth.
 */
#include "app/offers/ui/AssignProductsDialog.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/offers/OfferStore.h"
#include "app/offers/ui/OfferStyle.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ScanInput.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool containsId(const SqlRows &rows, qint64 id)
{
    return std::any_of(rows.begin(), rows.end(), [id](const SqlRow &row) { return row.toInt("id") == id; });
}

// A flow of chips: wraps by hand, since Qt has no flow layout.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Deleted later, not at once, because a chip's remove button gets here from inside its own
        // click signal.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        // The chips sit in nested line layouts but are children of the chips widget, so deleting a
        // line alone would leave its chips on screen.
        if (QLayout *inner = item->layout())
            clearLayout(inner);
        // takeAt gives up ownership of the item. For a nested layout the item is that layout
        // itself, so this one delete frees it once it is empty.
        delete item;
    }
}

} // namespace

// Both functions keep a reference to the store, which must therefore outlive the dialog. The
// offer's id is copied, so the row may go away after construction. The other constructor fills in
// {codes}.
AssignProductsDialog::AssignProductsDialog(OfferStore &store, OfferProductLookup products, const SqlRow &offer,
                                           QWidget *parent)
    : AssignProductsDialog(
          ProductAssignment{[&store, id = offer.toInt("id")] { return store.loadAssignedProducts(id); },
                            [&store, id = offer.toInt("id")](const QList<qint64> &ids) { store.syncOfferProducts(id, ids); },
                            QStringLiteral("Assign this offer to products. Search by name{codes}.")},
          std::move(products), offer, parent)
{
}

// Builds the widgets first and loads last, because refreshSelected and search write into the
// title, chips, result list and state label created here. Of the offer only the id and name are
// read.
AssignProductsDialog::AssignProductsDialog(ProductAssignment assignment, OfferProductLookup products, const SqlRow &offer,
                                           QWidget *parent)
    : QDialog(parent), m_assignment(std::move(assignment)), m_products(std::move(products)), m_offerId(offer.toInt("id"))
{
    setObjectName(QStringLiteral("assignProducts"));
    setModal(true);
    setMinimumSize(640, 560);
    OfferStyle::apply(this);
    // The dialog deletes itself once closed, so it must be created with new, and its pointer must
    // not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Read before any text is built: these two flags shape the intro, the placeholder, the scan
    // button and the codes under each result.
    if (PageSession *session = PageSession::current()) {
        m_barcode = session->settings().allowBarcode();
        m_sku = session->settings().allowSku();
    }
    QStringList codes;
    if (m_sku)
        codes << t("SKU");
    if (m_barcode)
        codes << t("Barcode");
    // The leading space belongs to the inserted text, so nothing is left over when both codes are
    // off. In English the intro ends in "name or SKU / Barcode." with both on and in "name." with
    // none.
    const QString codesText = codes.isEmpty() ? QString() : QStringLiteral(" ") + t("or") + QStringLiteral(" ") + codes.join(QStringLiteral(" / "));
    const QString line = t(m_assignment.intro, {{"codes", codesText}}) +
                         QStringLiteral(" — ") + offer.text("name");
    const DialogFrame frame = DialogFrame::build(this, t("Assign Products"), line);

    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setPlaceholderText(m_barcode || m_sku ? t("Search by name, SKU or barcode") : t("Search products"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(KitIcons::icon(QStringLiteral("search"), UiTheme::colors().muted), QLineEdit::LeadingPosition);
    searchRow->addWidget(m_search, 1);
    if (m_barcode || m_sku) {
        auto *scan = new BarcodeScanButton;
        scan->setAlways(true);
        searchRow->addWidget(scan);
        // Setting the text from code emits no textEdited, so the delayed search would not start by
        // itself.
        const auto showCode = [this](const QString &code) {
            m_search->setText(code);
            search();
        };
        connect(scan, &BarcodeScanButton::scan, this, showCode);
        // A wedge scanner's code is searched at once, as the camera's is.
        connect(ScanInput::attach(m_search, ScanInput::Mode::Search), &ScanInput::entered, this, showCode);
    }
    frame.body->addLayout(searchRow);

    m_selectedTitle = new QLabel;
    m_selectedTitle->setObjectName(QStringLiteral("sectionTitle"));
    frame.body->addWidget(m_selectedTitle);
    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("selectedChips"));
    // Creating the layout with the widget as parent installs it there, which is why later code
    // reaches it through m_chips->layout().
    new QVBoxLayout(m_chips);
    m_chips->layout()->setContentsMargins(0, 0, 0, 0);
    m_chips->layout()->setSpacing(6);
    frame.body->addWidget(m_chips);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("productResults"));
    scroll->setWidgetResizable(true);
    auto *list = new QWidget;
    m_resultList = new QVBoxLayout(list);
    m_resultList->setContentsMargins(8, 8, 8, 8);
    m_resultList->setSpacing(2);
    scroll->setWidget(list);
    // The dialog's card shows through (setWidget gives the content a filled background).
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    frame.body->addWidget(scroll, 1);
    m_state = new QLabel;
    m_state->setObjectName(QStringLiteral("resultsState"));
    m_state->setAlignment(Qt::AlignCenter);
    frame.body->addWidget(m_state);

    auto *cancel = new QPushButton(t("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", "outlined");
    auto *saveButton = new QPushButton(t("Save"));
    saveButton->setObjectName(QStringLiteral("save"));
    saveButton->setProperty("variant", "primary");
    frame.footer->addStretch();
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(saveButton);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &AssignProductsDialog::save);

    // Each keystroke restarts the running timer, so a search runs once, SearchDelayMs after the
    // last one, and not for each letter.
    m_timer.setSingleShot(true);
    m_timer.setInterval(SearchDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &AssignProductsDialog::search);
    connect(m_search, &QLineEdit::textEdited, &m_timer, qOverload<>(&QTimer::start));
    // The clear button empties the text without an edit signal.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Deleting the last character by hand starts the timer through both connections, but the
        // second start only restarts it, so one search follows.
        if (text.isEmpty())
            m_timer.start();
    });

    try {
        m_selected = m_assignment.load();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    refreshSelected();
    // The first search has an empty text, so the lookup decides what is listed before anything is
    // typed.
    search();
}

QList<qint64> AssignProductsDialog::selectedIds() const
{
    QList<qint64> ids;
    for (const SqlRow &row : m_selected)
        ids << row.toInt("id");
    return ids;
}

void AssignProductsDialog::search()
{
    // Drops a search still waiting from typing, which would otherwise repeat this one after a
    // scan.
    m_timer.stop();
    m_state->setText(t("Loading"));
    m_state->show();
    try {
        // Without a lookup function the result is an empty list.
        m_results = m_products.search ? m_products.search(m_search->text().trimmed()) : SqlRows();
    } catch (const std::exception &error) {
        // The earlier results would not belong to the text now in the field. The redraw below runs
        // after a failure too and then shows "No Data".
        m_results.clear();
        ErrorToast::show(error);
    }
    refreshResults();
}

// Single entry point for changes to the selection after loading. The whole row is kept, not just
// its id, because its chip needs the name even when a later search no longer lists the product.
void AssignProductsDialog::setChosen(const SqlRow &product, bool chosen)
{
    const qint64 id = product.toInt("id");
    // Choosing a product that is already selected adds no second entry, so its id is handed over
    // once.
    if (chosen && !containsId(m_selected, id))
        m_selected.append(product);
    if (!chosen)
        m_selected.erase(std::remove_if(m_selected.begin(), m_selected.end(),
                                        [id](const SqlRow &row) { return row.toInt("id") == id; }),
                         m_selected.end());
    // Both views are redrawn because either can be the source: removing a chip must untick its
    // box, and ticking a box must add a chip.
    refreshSelected();
    refreshResults();
}

// With both codes on, barcode 123 and no SKU, this gives "Barcode: 123   SKU: —" in English. With
// both off it is empty, and refreshResults then adds no second line.
QString AssignProductsDialog::codesText(const SqlRow &product) const
{
    QStringList parts;
    const auto code = [](const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("—") : text; };
    if (m_barcode)
        parts << t("Barcode") + QStringLiteral(": ") + code(product.text("barcode"));
    if (m_sku)
        parts << t("SKU") + QStringLiteral(": ") + code(product.text("sku"));
    return parts.join(QStringLiteral("   "));
}

void AssignProductsDialog::refreshSelected()
{
    m_selectedTitle->setText(t("Selected") + QStringLiteral(" (%1)").arg(m_selected.size()));
    // Cleared before the empty check, so old chips or an old "No products selected" label go in
    // either case.
    clearLayout(m_chips->layout());
    if (m_selected.isEmpty()) {
        auto *none = new QLabel(t("No products selected"));
        none->setObjectName(QStringLiteral("mutedText"));
        m_chips->layout()->addWidget(none);
        return;
    }
    QHBoxLayout *line = nullptr;
    int inLine = 0;
    for (const SqlRow &product : std::as_const(m_selected)) {
        // A new line starts when a fifth chip arrives, not once the fourth is placed, so four
        // products leave no empty line behind. Six products give lines of four and two.
        if (!line || inLine == 4) {
            line = new QHBoxLayout;
            line->setSpacing(6);
            // The cast holds because the constructor gave m_chips a QVBoxLayout; plain QLayout has
            // no addLayout.
            static_cast<QVBoxLayout *>(m_chips->layout())->addLayout(line);
            inLine = 0;
        }
        auto *chip = new QWidget;
        chip->setObjectName(QStringLiteral("chip"));
        chip->setAttribute(Qt::WA_StyledBackground);
        auto *chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(10, 3, 4, 3);
        chipRow->setSpacing(4);
        auto *name = new QLabel(product.text("name"));
        chipRow->addWidget(name);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeChip"));
        remove->setIcon(KitIcons::icon(QStringLiteral("close"), UiTheme::colors().muted, 14));
        remove->setToolTip(t("Remove"));
        remove->setAutoRaise(true);
        chipRow->addWidget(remove);
        // The row is captured by value: setChosen erases it from m_selected, and a reference into
        // that list would then dangle.
        connect(remove, &QToolButton::clicked, this, [this, product] { setChosen(product, false); });
        line->addWidget(chip);
        ++inLine;
    }
    // Keeps the chips of a partly filled last line together at its start instead of spreading them
    // over the width.
    if (line)
        line->addStretch();
}

void AssignProductsDialog::refreshResults()
{
    clearLayout(m_resultList);
    for (const SqlRow &product : std::as_const(m_results)) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("productRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(6, 4, 6, 4);
        auto *check = new QCheckBox;
        check->setObjectName(QStringLiteral("choose_%1").arg(product.toInt("id")));
        // Must come before the toggled signal is connected. Otherwise drawing an already selected
        // product would queue setChosen, which redraws the list and would set off the same again
        // without end.
        check->setChecked(containsId(m_selected, product.toInt("id")));
        line->addWidget(check);
        auto *text = new QVBoxLayout;
        text->setSpacing(0);
        auto *name = new QLabel(product.text("name"));
        OfferStyle::alignStart(name);
        text->addWidget(name);
        const QString codes = codesText(product);
        if (!codes.isEmpty()) {
            auto *codeLine = new QLabel(codes);
            codeLine->setObjectName(QStringLiteral("mutedText"));
            OfferStyle::alignStart(codeLine);
            text->addWidget(codeLine);
        }
        line->addLayout(text, 1);
        const QString kind = product.text("product_type");
        // Products of kind "single", or without a kind, get no tag.
        if (!kind.isEmpty() && kind != QLatin1String("single")) {
            auto *tag = new QLabel(t(kind));
            tag->setObjectName(QStringLiteral("kindTag"));
            line->addWidget(tag, 0, Qt::AlignVCenter);
        }
        m_resultList->addWidget(row);
        connect(check, &QCheckBox::toggled, this, [this, product](bool on) {
            // Rebuilding the list inside the click would delete the box under the mouse.
            QMetaObject::invokeMethod(this, [this, product, on] { setChosen(product, on); }, Qt::QueuedConnection);
        });
    }
    // Holds a short list at the top of the scroll area. The next clearLayout removes it with the
    // rows, so stretches do not pile up.
    m_resultList->addStretch();
    m_state->setText(m_results.isEmpty() ? t("No Data") : QString());
    m_state->setVisible(m_results.isEmpty());
}

void AssignProductsDialog::save()
{
    try {
        // Passes the full selection, not the changes since loading; for an offer,
        // syncOfferProducts replaces the stored set with it. If this throws, the dialog stays open
        // with the selection intact, and neither the success message nor the signal is sent.
        m_assignment.save(selectedIds());
        ToastService::current().success(t("Success Proccess"), t("Record updated successfully"), 3000);
        // Emitted before accept, which closes the dialog and so leads to its deletion.
        emit saved(m_offerId);
        accept();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}
