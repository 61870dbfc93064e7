/*
 * Builds a read-only view of one offer in a scrolling column: a grid of label and value rows, then
 * a table of tiers for tiered kinds, then the assigned products. The constructor fills everything
 * but the product names from the given row and the store. The names are read by loadProducts,
 * which a zero timer starts once control is back in the event loop. Rows go through addWidgetRow,
 * whose counter m_rows is also the range that valueOf searches.
 */
#include "app/offers/ui/OfferDetailsDialog.h"

#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/offers/OfferKinds.h"
#include "app/offers/OfferStore.h"
#include "app/offers/ui/OfferStyle.h"
#include "app/offers/ui/OfferProductLookup.h"
#include "app/rules/FailureText.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/DialogFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Replaces only a missing text. An empty string passes through, and addRow then shows it as " - ".
QString orDash(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("—"));
}

// Serves the reward value and the tier discounts, where one column holds either a percentage or a
// sum of money and a second column tells which.
QString percentOrMoney(const QVariant &value, bool percent)
{
    return percent ? num::shortest(num::fromValue(value)) + QLatin1Char('%') : formatMoney(value);
}

} // namespace

OfferDetailsDialog::OfferDetailsDialog(OfferStore &store, const SqlRow &offer, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("offerDetails"));
    setModal(true);
    setMinimumWidth(560);
    OfferStyle::apply(this);
    // The dialog deletes itself when closed, so it has to be created with new, and a caller must
    // not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    const DialogFrame frame = DialogFrame::build(this, t("Show Record"), t("View the record details below"));

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    auto *table = new QWidget;
    m_grid = new QGridLayout(table);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(24);
    m_grid->setVerticalSpacing(10);
    m_grid->setColumnStretch(1, 1);
    m_column->addWidget(table);
    scroll->setWidget(content);
    // The dialog's card shows through (setWidget gives the content a filled background).
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    frame.body->addWidget(scroll, 1);

    const CheckedMap values = CheckedMap::fromRow(offer);
    const QString type = offers::normalizeOfferType(offer.text("offer_type"));
    // Labels are translated field names, so a lookup through valueOf needs the translated text and
    // not the column name.
    const auto title = [](const char *field) { return t(titleCase(QLatin1String(field))); };
    const auto translate = [](const QString &key) { return t(key); };
    addRow(title("id"), offer.text("id"));
    addRow(title("name"), offer.text("name"));
    addRow(title("offer_type"), offers::offerLabel(values, translate));
    addRow(title("value"), offers::offerValueText(values.values(), [](double v) { return formatMoney(v); }));

    // A row needs a kind that has the field as well as a stored, non-empty value. A leftover
    // bundle price on an offer of a kind without that field therefore stays hidden.
    const auto shown = [&](const char *field) {
        return offers::kindHasField(type, QLatin1String(field)) && !offer.isNull(QLatin1String(field)) &&
               !offer.text(QLatin1String(field)).isEmpty();
    };
    for (const char *field : {"max_discount", "min_quantity", "min_amount"}) {
        // Of these three fields only min_quantity is a count; the other two are shown as money.
        if (shown(field))
            addRow(title(field), QString::fromLatin1(field) == QLatin1String("min_quantity")
                                     ? formatQuantity(offer.value(field))
                                     : formatMoney(offer.value(field)));
    }
    for (const char *field : {"buy_quantity", "get_quantity"}) {
        if (shown(field))
            addRow(title(field), formatQuantity(offer.value(field)));
    }
    if (shown("get_product_id")) {
        QString name;
        // A failed lookup must not stop the rest of the record from showing. A product that is not
        // found, has no name or cannot be read ends as the same dash.
        try {
            if (const auto product = OfferProductLookup::catalogue().summary(offer.toInt("get_product_id")))
                name = product->text("name");
        } catch (const std::exception &) {
            // Shown as unknown.
        }
        addRow(title("get_product_id"), name.isEmpty() ? QStringLiteral("—") : name);
    }
    const QString reward = offer.text("reward_type");
    if (shown("reward_type")) {
        // Anything but "percentage" and "fixed_price" is labelled Free.
        addRow(title("reward_type"), reward == QLatin1String("percentage")    ? t("Percentage")
                                     : reward == QLatin1String("fixed_price") ? t("Fixed Price")
                                                                              : t("Free"));
    }
    // A free reward has no price or percentage to show, so a value still stored for it is left
    // out.
    if (shown("reward_value") && reward != QLatin1String("free"))
        addRow(title("reward_value"), percentOrMoney(offer.value("reward_value"), reward == QLatin1String("percentage")));
    if (shown("bundle_price"))
        addRow(title("bundle_price"), formatMoney(offer.value("bundle_price")));
    // Only "fixed" reads as a fixed amount; any other stored text is shown as a percentage. The
    // tiers below treat discount_type the same way.
    if (shown("discount_kind"))
        addRow(title("discount_kind"),
               offer.text("discount_kind") == QLatin1String("fixed") ? t("Fixed Amount") : t("Percentage"));
    if (shown("coupon_code"))
        addRow(title("coupon_code"), offer.text("coupon_code"));
    addRow(title("starts_at"), orDash(formatDateTime(offer.value("starts_at"))));
    addRow(title("ends_at"), orDash(formatDateTime(offer.value("ends_at"))));
    addWidgetRow(title("is_active"), new ActiveState(offer.value("is_active")));
    addRow(title("updated_at"), formatRelativeTime(offer.value("updated_at")).value_or(QStringLiteral("-")));
    addRow(title("created_at"), formatDateTime(offer.value("created_at")).value_or(QString()));

    if (offers::isTieredOffer(offer.text("offer_type"))) {
        auto *heading = new QLabel(t("Tiers"));
        heading->setObjectName(QStringLiteral("sectionTitle"));
        m_column->addWidget(heading);
        auto *tiers = new QWidget;
        tiers->setObjectName(QStringLiteral("tiersTable"));
        auto *grid = new QGridLayout(tiers);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(24);
        auto *minimumHead = new QLabel(t("Minimum Quantity"));
        minimumHead->setObjectName(QStringLiteral("showLabel"));
        auto *valueHead = new QLabel(t("Value"));
        valueHead->setObjectName(QStringLiteral("showLabel"));
        grid->addWidget(minimumHead, 0, 0);
        grid->addWidget(valueHead, 0, 1);
        // Row 0 holds the headings. The counter is declared outside the try so that the catch can
        // put the error in the next free row, across both columns, under any tiers already added.
        int row = 1;
        try {
            for (const SqlRow &tier : store.loadOfferTiers(offer.toInt("id"))) {
                grid->addWidget(new QLabel(formatQuantity(tier.value("min_quantity"))), row, 0);
                grid->addWidget(new QLabel(percentOrMoney(tier.value("discount_value"),
                                                          tier.text("discount_type") != QLatin1String("fixed"))),
                                row, 1);
                ++row;
            }
        } catch (const std::exception &error) {
            grid->addWidget(new QLabel(FailureText::forUser(error)), row, 0, 1, 2);
        }
        grid->setColumnStretch(1, 1);
        m_column->addWidget(tiers);
    }

    m_productsTitle = new QLabel(t("Assigned Products"));
    m_productsTitle->setObjectName(QStringLiteral("sectionTitle"));
    m_column->addWidget(m_productsTitle);
    m_products = new QLabel(t("Loading"));
    m_products->setObjectName(QStringLiteral("assignedProducts"));
    m_products->setWordWrap(true);
    m_column->addWidget(m_products);
    m_column->addStretch();

    auto *close = new QPushButton(t("Close"));
    close->setObjectName(QStringLiteral("close"));
    close->setProperty("variant", "outlined");
    frame.footer->addStretch();
    frame.footer->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // The names come after the dialog shows, so "Loading" is what a slow read shows.
    const qint64 id = offer.toInt("id");
    QTimer::singleShot(0, this, [this, id] { loadProducts(id); });
}

// Runs from a timer, so a failure is caught here and does not escape into Qt's event loop. On
// failure the error text replaces "Loading" and the title stays without a count.
void OfferDetailsDialog::loadProducts(qint64 offerId)
{
    try {
        const SqlRows products = m_store.loadAssignedProducts(offerId);
        // Three products add " (3)" to the title; an empty list still adds " (0)".
        m_productsTitle->setText(t("Assigned Products") + QStringLiteral(" (%1)").arg(products.size()));
        QStringList names;
        for (const SqlRow &product : products)
            names << product.text("name");
        // The names are joined with the Arabic comma whatever the language of the interface.
        m_products->setText(names.isEmpty() ? t("No products selected") : names.join(QStringLiteral("، ")));
    } catch (const std::exception &error) {
        m_products->setText(FailureText::forUser(error));
    }
}

void OfferDetailsDialog::addRow(const QString &label, const QString &value)
{
    // A blank value becomes " - ", and that is also what valueOf returns for such a row.
    auto *text = new QLabel(value.trimmed().isEmpty() ? QStringLiteral(" - ") : value);
    text->setObjectName(QStringLiteral("showValue"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addWidgetRow(label, text);
}

// Fills both cells of the row and then advances m_rows. valueOf dereferences both cells of every
// row below m_rows, so rows of this grid have to be added here.
void OfferDetailsDialog::addWidgetRow(const QString &label, QWidget *value)
{
    auto *name = new QLabel(label);
    name->setObjectName(QStringLiteral("showLabel"));
    m_grid->addWidget(name, m_rows, 0, Qt::AlignTop);
    m_grid->addWidget(value, m_rows, 1, Qt::AlignTop | Qt::AlignLeading);
    ++m_rows;
}

// Returns the first row whose label matches exactly. A matching row whose value widget is not a
// QLabel is passed over, and the result is an empty string if no other row matches.
QString OfferDetailsDialog::valueOf(const QString &label) const
{
    for (int row = 0; row < m_rows; ++row) {
        auto *name = qobject_cast<QLabel *>(m_grid->itemAtPosition(row, 0)->widget());
        if (name && name->text() == label) {
            if (auto *value = qobject_cast<QLabel *>(m_grid->itemAtPosition(row, 1)->widget()))
                return value->text();
        }
    }
    return {};
}
