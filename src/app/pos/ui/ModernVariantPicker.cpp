/*
 * Lets the user pick one variant of a parent product and puts it in the cart. Depending on the
 * variationDisplay setting, the constructor fills either a grid of cards (m_cards) or rows of
 * attribute chips backed by m_choice. Both ways share describe for the card contents and add for
 * the sale, and refresh redraws whichever was built, on each TillSession::changed and after a chip
 * click. A successful add closes the dialog, while removing one leaves it open.
 */
#include "app/pos/ui/ModernVariantPicker.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/pos/SaleLookup.h"
#include "app/pos/TillSession.h"
#include "app/pos/ui/PickerCard.h"
#include "app/pos/ui/TillStyle.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ModernVariantPicker::ModernVariantPicker(TillSession &till, const SaleProduct &parent, QWidget *parentWidget)
    : QDialog(parentWidget), m_till(till), m_parent(parent)
{
    setObjectName(QStringLiteral("variantPicker"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(600);
    TillStyle::apply(this);
    const DialogFrame frame = DialogFrame::build(this, parent.name, t("Select a variant to add"));
    try {
        m_variants = SaleLookup::loadProductVariants(parent.id);
    } catch (const std::exception &error) {
        // With no variants loaded neither the grid nor the chips are built, and m_choice stays
        // null.
        ErrorToast::show(error);
    }
    if (m_variants.isEmpty()) {
        auto *empty = new QLabel(t("No Data"));
        empty->setObjectName(QStringLiteral("tillEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        frame.body->addWidget(empty);
    } else if (till.session().settings().variationDisplay() == QLatin1String("groups")) {
        // This way leaves m_cards empty; the parts refresh needs are created in buildGroups.
        buildGroups(frame.body);
    } else {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget;
        // Content and viewport both leave their background unpainted, so the dialog's own shows
        // through.
        content->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        auto *grid = new QGridLayout(content);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(10);
        for (int i = 0; i < m_variants.size(); ++i) {
            auto *card = new PickerCard;
            grid->addWidget(card, i / 3, i % 3);
            m_cards.append(card);
            // The handler holds its own copy of the variant, so it needs no index into m_variants.
            const SaleProduct variant = m_variants.at(i);
            connect(card, &QPushButton::clicked, this, [this, variant] { add(variant); });
        }
        // The stretch goes to the row after the last card and keeps the cards at the top: 7
        // variants fill rows 0 to 2, and (7 + 2) / 3 = 3.
        grid->setRowStretch(int(m_variants.size() + 2) / 3, 1);
        scroll->setWidget(content);
        // Asks for 120 per row up to 420: 7 variants make 3 rows and 360, while 10 make 4 rows and
        // are held at 420, with scrolling for the rest.
        scroll->setMinimumHeight(std::min(420, 120 * int((m_variants.size() + 2) / 3)));
        frame.body->addWidget(scroll, 1);
    }
    auto *close = new QPushButton(t("Close"));
    close->setProperty("variant", "outlined");
    frame.footer->addStretch();
    frame.footer->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_till, &TillSession::changed, this, &ModernVariantPicker::refresh);
    // The cards have no texts or prices until this first call, so it must follow the building of
    // either layout.
    refresh();
    if (!m_cards.isEmpty())
        m_cards.first()->setFocus();
}

// Creates m_choice and the widgets that go with it. refresh takes a non-null m_choice as the sign
// that the note, the chosen card and both buttons exist, so they have to be created together here.
void ModernVariantPicker::buildGroups(QVBoxLayout *body)
{
    m_choice = std::make_unique<VariantChoice>(m_variants);
    for (const VariantChoice::Attribute &attribute : m_choice->attributes()) {
        auto *name = new QLabel(attribute.name);
        name->setObjectName(QStringLiteral("tillFigureLabel"));
        body->addWidget(name);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        for (const VariantChoice::Value &value : attribute.values) {
            auto *chip = new QPushButton(value.name);
            chip->setProperty("chip", true);
            chip->setCheckable(true);
            row->addWidget(chip);
            // Keyed by attribute id and value id, so refresh can set each chip from m_choice.
            m_chips.append({{attribute.id, value.id}, chip});
            const qint64 attributeId = attribute.id;
            const qint64 valueId = value.id;
            connect(chip, &QPushButton::clicked, this, [this, attributeId, valueId] {
                // The choice lives in this dialog and not in the till, so no changed signal
                // follows a toggle and refresh is called by hand.
                m_choice->toggle(attributeId, valueId);
                refresh();
            });
        }
        row->addStretch();
        body->addLayout(row);
    }
    m_chosenNote = new QLabel;
    m_chosenNote->setObjectName(QStringLiteral("tillMuted"));
    body->addWidget(m_chosenNote);
    m_chosenCard = new PickerCard;
    // This card only displays the match; adding goes through the button below.
    m_chosenCard->setEnabled(false);
    body->addWidget(m_chosenCard);
    auto *actions = new QHBoxLayout;
    m_removeButton = new QPushButton(t("Remove one"));
    m_removeButton->setProperty("variant", "outlined");
    m_addButton = new QPushButton(t("Add"));
    m_addButton->setProperty("variant", "primary");
    actions->addStretch();
    actions->addWidget(m_removeButton);
    actions->addWidget(m_addButton);
    body->addLayout(actions);
    // The match is read at the click, so the button follows the current chips; add ignores an
    // empty one.
    connect(m_addButton, &QPushButton::clicked, this, [this] { add(m_choice->match()); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] {
        if (const std::optional<SaleProduct> variant = m_choice->match()) {
            // The line is changed on the cart itself, so the till has to be told through
            // cartEdited.
            m_till.cart().removeOne(variant->id, 0);
            m_till.cartEdited();
        }
    });
}

void ModernVariantPicker::describe(PickerCard *card, const SaleProduct &variant) const
{
    const Cart &cart = m_till.cart();
    QString name = variant.name;
    // The dialog title already names the parent, so "Shirt - Red" under the parent "Shirt" is
    // shown as "Red".
    const QString prefix = m_parent.name + QStringLiteral(" - ");
    if (name.startsWith(prefix))
        name = name.mid(prefix.size());
    const QString &sku = variant.sku;
    card->setTexts(name, sku.isEmpty() ? QStringLiteral("—") : sku);
    const double price = variant.salePrice;
    // Wholesale comes before an offer, and an offer before the plain sale price. Only the offer
    // shows the sale price struck.
    if (const std::optional<double> wholesale = cart.wholesalePriceFor(variant.wholesalePrice))
        card->setPrice(t("Wholesale") + QStringLiteral(" · ") + formatMoney(*wholesale));
    else if (variant.offerPrice)
        card->setPrice(formatMoney(*variant.offerPrice), formatMoney(price));
    else
        card->setPrice(formatMoney(price));
    if (m_parent.allowStock) {
        const double stock = variant.stockQuantity;
        const QString &unit = variant.unitShortName;
        card->setStock(formatQuantity(stock) + (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit),
                       TillStyle::stockColor(stock, variant.minStockLevel));
    }
    double inCart = 0;
    for (const CartLine &line : cart.lines())
        if (line.productId == variant.id) {
            inCart = line.quantity;
            break;
        }
    card->setInCart(inCart);
}

void ModernVariantPicker::refresh()
{
    // Cards and variants share their indexes; with chips there are no cards and the loop does
    // nothing.
    for (int i = 0; i < m_cards.size(); ++i)
        describe(m_cards[i], m_variants.at(i));
    if (!m_choice)
        return;
    for (const auto &[key, chip] : m_chips) {
        // setChecked emits no clicked signal, so this cannot toggle the choice again. It also
        // corrects the state the button gave itself at the click.
        chip->setChecked(m_choice->chosen(key.first) == key.second);
        chip->setEnabled(m_choice->enabled(key.first, key.second));
    }
    const std::optional<SaleProduct> match = m_choice->match();
    m_chosenCard->setVisible(match.has_value());
    m_addButton->setVisible(match.has_value());
    m_removeButton->setVisible(match.has_value());
    if (match) {
        describe(m_chosenCard, *match);
        bool inCart = false;
        for (const CartLine &line : m_till.cart().lines())
            inCart = inCart || line.productId == match->id;
        m_addButton->setText(inCart ? t("Add one") : t("Add"));
        m_removeButton->setEnabled(inCart);
        m_chosenNote->clear();
    } else {
        // A value picked for each attribute but no match means that no such variant is sold;
        // otherwise the note asks for the remaining choices.
        m_chosenNote->setText(m_choice->complete() ? t("This combination is not available") : t("Select an option from each group"));
    }
}

// Returns true only if the till took the row. In the other cases nothing is emitted and the dialog
// stays open.
bool ModernVariantPicker::add(const std::optional<SaleProduct> &variant)
{
    if (!variant)
        return false;
    // Stock blocks the sale only if both the variant and the shop settings keep it: then 0 is
    // refused and 0.5 passes on to the till.
    if (variant->allowStock && m_till.cart().settings().allowStock && variant->stockQuantity <= 0)
        return false;
    if (!m_till.addProductRow(*variant))
        return false;
    emit selected();
    accept();
    return true;
}
