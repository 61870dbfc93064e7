/*
 * Offers the sale units of one product as cards and adds the chosen one to the cart. The
 * constructor loads the units once and builds one card per unit, so m_cards and m_units share
 * their indexes. Each TillSession::changed refills the cards through refresh, and a click goes by
 * index to choose, which closes the dialog once the till has accepted the row.
 */
#include "app/pos/ui/ModernUnitPicker.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/pos/SaleLookup.h"
#include "app/pos/TillSession.h"
#include "app/pos/ui/PickerCard.h"
#include "app/pos/ui/TillStyle.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/ToastService.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

ModernUnitPicker::ModernUnitPicker(TillSession &till, const SaleProduct &product, QWidget *parent)
    : QDialog(parent), m_till(till), m_product(product)
{
    setObjectName(QStringLiteral("unitPicker"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(520);
    TillStyle::apply(this);
    const DialogFrame frame = DialogFrame::build(this, product.name, t("Select a unit to add"));
    try {
        m_units = SaleLookup::loadProductUnits(product);
    } catch (const std::exception &error) {
        // A failed load leaves m_units empty, so the dialog still opens, with "No Data" and the
        // Close button.
        ErrorToast::show(error);
    }
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    if (m_units.isEmpty()) {
        auto *empty = new QLabel(t("No Data"));
        empty->setObjectName(QStringLiteral("tillEmpty"));
        frame.body->addWidget(empty);
    }
    for (int i = 0; i < m_units.size(); ++i) {
        auto *card = new PickerCard;
        // Two cards to a row: i = 3 lands in row 1, column 1.
        grid->addWidget(card, i / 2, i % 2);
        m_cards.append(card);
        connect(card, &QPushButton::clicked, this, [this, i] { choose(i); });
    }
    frame.body->addLayout(grid);
    auto *close = new QPushButton(t("Close"));
    close->setProperty("variant", "outlined");
    frame.footer->addStretch();
    frame.footer->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_till, &TillSession::changed, this, &ModernUnitPicker::refresh);
    refresh();
    if (!m_cards.isEmpty())
        m_cards.first()->setFocus();
}

void ModernUnitPicker::refresh()
{
    const Cart &cart = m_till.cart();
    const qint64 productId = m_product.id;
    const bool keepsStock = cart.settings().allowStock && m_product.allowStock;
    // Base units still free. m_product is the copy taken at opening, so only the cart's part
    // changes while the dialog is open.
    const double left = m_product.stockQuantity - cart.usedBaseQuantity(productId);
    for (int i = 0; i < m_units.size(); ++i) {
        const SaleUnitOption &unit = m_units.at(i);
        // Keeps a zero or negative factor away from the stock arithmetic below.
        const double factor = std::max(1e-9, unit.unitFactor);
        const bool fraction = unit.unitIsFraction;
        const QString name = unit.unitName.isEmpty() ? t("Base unit") : unit.unitName;
        m_cards[i]->setTexts(name, factor > 1 ? t("{n} per pack", {{"n", num::shortest(factor)}}) : t("Base unit"));
        const std::optional<double> wholesale = cart.wholesalePriceFor(unit.wholesalePrice);
        const double price = unit.unitPrice;
        const double list = unit.originalPrice;
        // A wholesale price replaces the unit price and shows no struck one. Otherwise the list
        // price is struck only from a difference of 0.005 up, so 10.00 against 10.004 shows one
        // price.
        if (wholesale)
            m_cards[i]->setPrice(t("Wholesale") + QStringLiteral(" · ") + formatMoney(*wholesale));
        else
            m_cards[i]->setPrice(formatMoney(price), std::abs(price - list) >= 0.005 ? formatMoney(list) : QString());
        if (keepsStock) {
            const double units = Cart::maxUnits(left, factor, fraction);
            m_cards[i]->setStock(formatQuantity(units), TillStyle::stockColor(units, 0));
            // One unit, or one fraction step of it, must fit: a factor of 12 needs 12 base units
            // left, or 3 with a step of 0.25.
            m_cards[i]->setEnabled(left >= factor * (fraction ? cart.settings().fractionStep : 1.0));
        } else {
            m_cards[i]->setStock({}, {});
        }
        const qint64 unitId = unit.productUnitId;
        // Several lines may hold the same unit, so their quantities are added up.
        double inCart = 0;
        for (const CartLine &line : cart.lines())
            if (line.productId == productId && line.productUnitId == unitId)
                inCart += line.quantity;
        m_cards[i]->setInCart(inCart);
    }
}

void ModernUnitPicker::choose(int index)
{
    if (index < 0 || index >= m_units.size())
        return;
    const SaleUnitOption &unit = m_units.at(index);
    // The base unit is passed as no unit at all. If the till refuses the row, the dialog stays
    // open for another choice.
    if (m_till.addProductRow(m_product, unit.isBase() ? std::nullopt : std::optional<SaleUnitOption>(unit))) {
        emit selected();
        accept();
    } else {
        ToastService::current().warn(t("Out of stock"), m_product.name, 2000);
    }
}
