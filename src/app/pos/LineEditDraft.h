#pragma once

#include "app/operations/InstallmentMath.h"
#include "app/pos/CartModifier.h"
#include "app/pos/SaleUnitOption.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class Cart;

// The line dialog's working copy of one cart line: its price without modifier charges, the
// cashier's discount as an amount or a percentage, the unit, tax, modifiers and plan. Nothing
// reaches the cart until apply().
class LineEditDraft
{
public:
    using Rounding = std::function<double(double)>;

    // The line at `index` as the dialog opens it.
    static LineEditDraft open(const Cart &cart, int index);

    double quantity = 0;
    double unitPrice = 0;
    QString discountMode = QStringLiteral("amount");
    double discountValue = 0;
    QVariant unitKey;                          // product_unit_id, null for the base unit
    QVariant taxRateId;
    double taxRate = 0;
    QList<CartModifier> modifiers;             // chosen
    std::optional<installment::PlanSnapshot> plan;
    bool plansLoaded = false;
    std::optional<double> stockCost;           // total cost of the line's quantity, when known
    double offerDiscount = 0;
    bool keepsStock = false;

    double gross() const;
    double discountAmount() const;
    double net() const;
    double interest() const;
    double total() const { return net() + interest(); }
    // Converts the value to the other kind; the same kind changes nothing.
    void switchDiscountMode(const QString &mode);
    // Below the stock cost by more than half a cent.
    bool belowCost() const;
    void toggleModifier(const CartModifier &modifier);
    bool hasModifier(const QVariant &id) const;
    // A unit option of the unit picker's list: its price for the cart's customer.
    void chooseUnit(const Cart &cart, qint64 productId, const SaleUnitOption &option);

    // Writes the draft into the line, in the cart's order of updates.
    void apply(Cart &cart, int index, const std::optional<SaleUnitOption> &unitOption) const;

    void setRounding(Rounding round) { m_round = std::move(round); }

private:
    double round(double value) const;
    Rounding m_round;
};
