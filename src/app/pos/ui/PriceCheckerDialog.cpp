/*
 * Shows the price of a scanned or typed code on a window-sized dialog. Enter in the input runs
 * lookUp, which fills m_record or sets m_notFound, and showRecord then turns the stack to the
 * matching page. Each lookup restarts m_idle, which brings back the idle page. The input gets the
 * focus back after clicks and focus losses, so that a scanner typing like a keyboard reaches it.
 * openFor keeps a single dialog and reuses it within the same window.
 */
#include "app/pos/ui/PriceCheckerDialog.h"

#include "app/catalog/ProductLookups.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/pos/ui/TillStyle.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The label is created without a parent; the layout the caller adds it to gives it one, and with
// that its owner.
QLabel *centred(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QString placeholderFor(const SettingStore &settings)
{
    if (settings.allowBarcode() && settings.allowSku())
        return t("Scan or enter a barcode or SKU");
    if (settings.allowSku())
        return t("Scan or enter a SKU");
    // Also the text when neither kind of code is allowed.
    return t("Scan or enter a barcode");
}

} // namespace

PriceCheckerDialog::PriceCheckerDialog(PageSession &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("priceChecker"));
    setModal(true);
    const UiColors &c = UiTheme::colors();
    // The arg call binds to the literal alone, so percent signs in the till's sheet are left as
    // they are. The selectors match the object names set below.
    setStyleSheet(TillStyle::sheet() + QStringLiteral(R"(
#priceChecker { background: %1; }
#checkerShop { font-size: 22px; font-weight: 800; }
#checkerCard { background: %2; border: 1px solid %3; border-radius: 20px; }
#checkerInput { min-height: 52px; font-size: 20px; border-radius: 14px; padding: 0 16px; }
#checkerName { font-size: 28px; font-weight: 800; }
#checkerPrice { font-size: 56px; font-weight: 800; color: %4; }
#checkerStruck { font-size: 20px; color: %5; text-decoration: line-through; }
#checkerOffer { background: %6; color: white; border-radius: 12px; padding: 4px 14px; font-weight: 700; }
#checkerIdle { font-size: 22px; font-weight: 700; }
)").arg(c.ground.name(), c.surface.name(), c.border.name(), c.primary.name(), c.muted.name(), c.danger.name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 24, 32, 32);
    column->setSpacing(18);
    auto *header = new QHBoxLayout;
    auto *logo = new QLabel;
    logo->setPixmap(KitIcons::pixmap(QStringLiteral("barcode"), c.primary, 36, devicePixelRatioF()));
    const QString shop = session.settings().storeName().trimmed();
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *shopName = new QLabel(shop.isEmpty() ? t("Price Checker") : shop);
    shopName->setObjectName(QStringLiteral("checkerShop"));
    auto *subtitle = new QLabel(t("Price Checker"));
    subtitle->setObjectName(QStringLiteral("tillMuted"));
    titles->addWidget(shopName);
    titles->addWidget(subtitle);
    auto *close = new QPushButton(t("Close"));
    close->setProperty("variant", "outlined");
    // Without focus of its own the button cannot take it from the input when clicked.
    close->setFocusPolicy(Qt::NoFocus);
    header->addWidget(logo);
    header->addLayout(titles, 1);
    header->addWidget(close);
    column->addLayout(header);

    m_input = new QLineEdit;
    m_input->setObjectName(QStringLiteral("checkerInput"));
    m_input->setPlaceholderText(placeholderFor(session.settings()));
    m_input->addAction(KitIcons::icon(QStringLiteral("barcode"), c.muted, 20), QLineEdit::LeadingPosition);
    // Focus losses and Escape arrive at the line edit first, so the dialog watches them there.
    m_input->installEventFilter(this);
    column->addWidget(m_input);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("checkerCard"));
    // Lets a plain widget paint the background and border of its style sheet rule.
    card->setAttribute(Qt::WA_StyledBackground);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(32, 32, 32, 32);
    // The pages are addressed by the order they are added in: 0 idle, 1 searching, 2 found, 3 not
    // found. A page inserted in between would shift the numbers used in lookUp, returnToIdle and
    // showRecord.
    m_pages = new QStackedWidget;
    cardColumn->addWidget(m_pages);
    column->addWidget(card, 1);

    auto *idle = new QWidget;
    auto *idleColumn = new QVBoxLayout(idle);
    idleColumn->addStretch();
    auto *idleIcon = new QLabel;
    idleIcon->setAlignment(Qt::AlignCenter);
    idleIcon->setPixmap(KitIcons::pixmap(QStringLiteral("barcode"), UiTheme::soft(c.primary, 0.6), 96, devicePixelRatioF()));
    idleColumn->addWidget(idleIcon);
    idleColumn->addWidget(centred(t("Scan a product to see its price"), QStringLiteral("checkerIdle")));
    idleColumn->addWidget(centred(t("Point your scanner at the barcode, or type the code and press Enter"), QStringLiteral("tillMuted")));
    idleColumn->addStretch();
    m_pages->addWidget(idle);

    auto *searching = new QWidget;
    auto *searchingColumn = new QVBoxLayout(searching);
    searchingColumn->addWidget(centred(t("Searching"), QStringLiteral("checkerIdle")));
    m_pages->addWidget(searching);

    auto *found = new QWidget;
    auto *foundColumn = new QVBoxLayout(found);
    foundColumn->addStretch();
    m_name = centred({}, QStringLiteral("checkerName"));
    m_tags = centred({}, QStringLiteral("tillMuted"));
    m_struck = centred({}, QStringLiteral("checkerStruck"));
    m_price = centred({}, QStringLiteral("checkerPrice"));
    m_offer = centred({}, QStringLiteral("checkerOffer"));
    m_stock = centred({}, QStringLiteral("tillFigureValue"));
    m_tax = centred({}, QStringLiteral("tillMuted"));
    for (QLabel *label : {m_name, m_tags, m_struck, m_price})
        foundColumn->addWidget(label);
    // Aligned on its own so that the coloured badge is as wide as its text and not as the card.
    foundColumn->addWidget(m_offer, 0, Qt::AlignHCenter);
    foundColumn->addWidget(m_stock);
    foundColumn->addWidget(m_tax);
    foundColumn->addStretch();
    m_pages->addWidget(found);

    auto *missing = new QWidget;
    auto *missingColumn = new QVBoxLayout(missing);
    missingColumn->addStretch();
    missingColumn->addWidget(centred(t("Not Found"), QStringLiteral("checkerIdle")));
    m_notFoundText = centred({}, QStringLiteral("tillMuted"));
    missingColumn->addWidget(m_notFoundText);
    missingColumn->addStretch();
    m_pages->addWidget(missing);

    m_idle = new QTimer(this);
    // Starting it again restarts the countdown, so each result stays for the full IDLE_MS after
    // its own lookup.
    m_idle->setSingleShot(true);
    m_idle->setInterval(IDLE_MS);
    connect(m_idle, &QTimer::timeout, this, &PriceCheckerDialog::returnToIdle);
    m_refocus = new QTimer(this);
    m_refocus->setSingleShot(true);
    m_refocus->setInterval(REFOCUS_MS);
    connect(m_refocus, &QTimer::timeout, this, [this] {
        // Closing the dialog takes the focus from the input too, and by the time this fires the
        // dialog may be hidden.
        if (isVisible())
            m_input->setFocus();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A closed dialog needs no return to the idle page.
    connect(this, &QDialog::finished, m_idle, &QTimer::stop);
    connect(m_input, &QLineEdit::returnPressed, this, [this] { lookUp(m_input->text()); });
}

// Returns the one dialog, already shown and focused. The QPointer turns null when a parent window
// deletes the dialog, so the next call builds a new one; a call from another window replaces it.
PriceCheckerDialog *PriceCheckerDialog::openFor(PageSession &session, QWidget *parent)
{
    static QPointer<PriceCheckerDialog> open;
    if (!open || open->parentWidget() != (parent ? parent->window() : nullptr)) {
        delete open.data();
        open = new PriceCheckerDialog(session, parent ? parent->window() : nullptr);
    }
    // Resetting before show keeps the previous customer's product from appearing.
    open->returnToIdle();
    open->m_input->clear();
    // Laid exactly over the parent window; without a parent the dialog keeps its own size.
    if (QWidget *window = open->parentWidget())
        open->setGeometry(window->geometry());
    open->show();
    open->raise();
    open->activateWindow();
    open->m_input->setFocus();
    return open;
}

void PriceCheckerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_input->setFocus();
}

void PriceCheckerDialog::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
    // A click beside the input brings the focus back to it.
    m_input->setFocus();
}

bool PriceCheckerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input) {
        // The focus is still on its way to another widget during this event, so it is taken back a
        // little later by the timer.
        if (event->type() == QEvent::FocusOut)
            m_refocus->start();
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            reject();
            // Returning true ends the key press here, so the line edit does not handle it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Blank text leaves the page shown as it is. Any other code replaces the previous result.
void PriceCheckerDialog::lookUp(const QString &text)
{
    const QString code = text.trimmed();
    // Emptied before the lookup, so the next scan does not get appended to this code.
    m_input->clear();
    if (code.isEmpty())
        return;
    m_code = code;
    m_pages->setCurrentIndex(1);
    const SettingStore &settings = m_session.settings();
    std::optional<CheckedMap> row;
    try {
        row = ProductLookups::findProductByCode(code, {settings.allowBarcode(), settings.allowSku()});
    } catch (const std::exception &error) {
        // An error is only logged. The row stays empty, so the customer sees the not found page.
        qWarning().noquote() << "price check failed" << error.what();
    }
    m_record.reset();
    // Without a row m_notFound makes showRecord return before it reads m_record, which was emptied
    // just above.
    m_notFound = !row;
    if (row)
        m_record = PriceCheckRecord::from(*row, settings.allowStock(), settings.allowTax());
    showRecord();
    m_idle->start();
}

// Serves both the idle timer and openFor. It drops the record and the code but leaves typed text
// in the input, which openFor clears itself.
void PriceCheckerDialog::returnToIdle()
{
    m_record.reset();
    m_notFound = false;
    m_code.clear();
    m_pages->setCurrentIndex(0);
    m_input->setFocus();
}

void PriceCheckerDialog::showRecord()
{
    if (m_notFound) {
        m_notFoundText->setText(t("No product matches \"{code}\"", {{"code", m_code}}));
        m_pages->setCurrentIndex(3);
        return;
    }
    const PriceCheckRecord &r = *m_record;
    m_name->setText(r.name);
    QStringList tags;
    // Empty names are skipped, so a product with a category and no brand gets no stray separator.
    for (const QString &tag : {r.categoryName, r.brandName})
        if (!tag.isEmpty())
            tags.append(tag);
    m_tags->setText(tags.join(QStringLiteral(" · ")));
    m_tags->setVisible(!tags.isEmpty());
    const QString unit = r.unitLabel.isEmpty() ? QString() : QStringLiteral(" / ") + r.unitLabel;
    if (r.variationParent) {
        // A variation parent has no single price, so the price label carries a sentence instead,
        // in 20px because the sheet's 56px is meant for figures.
        m_price->setText(t("Scan a specific variant to see its price"));
        m_price->setStyleSheet(QStringLiteral("font-size: 20px;"));
        m_struck->hide();
    } else {
        // Drops the small font that an earlier variation parent may have left on the label.
        m_price->setStyleSheet({});
        // With a price of 10, a discounted price of 8 and the unit kg, the large label reads 8 /
        // kg and 10 is struck above it. Without a discount the struck label is hidden.
        m_price->setText(formatMoney(r.discountedPrice.value_or(r.price)) + unit);
        m_struck->setText(formatMoney(r.price));
        m_struck->setVisible(r.discountedPrice.has_value());
    }
    QString offer;
    if (r.offerActive) {
        offer = r.offerName.isEmpty() ? t("Offer") : r.offerName;
        // The saving is added only when above 0. With no active offer the text stays empty and the
        // badge is hidden.
        if (r.savings > 0)
            offer += QStringLiteral(" · ") + t("You save {amount}", {{"amount", formatMoney(r.savings)}});
    }
    m_offer->setText(offer);
    m_offer->setVisible(!offer.isEmpty());
    m_stock->setText(r.inStock ? t("In Stock") : t("Out of stock"));
    m_stock->setStyleSheet(QStringLiteral("color: %1;").arg((r.inStock ? UiTheme::colors().success : UiTheme::colors().danger).name()));
    // Text and colour are set in any case; the record decides whether the line is seen, as with
    // the tax below.
    m_stock->setVisible(r.stockShown);
    m_tax->setText(r.taxName + QStringLiteral(" (") + num::shortest(r.taxRate) + QStringLiteral("%)"));
    m_tax->setVisible(r.taxShown);
    // Turned to last, when all labels hold the new product.
    m_pages->setCurrentIndex(2);
}
