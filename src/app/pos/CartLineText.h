#pragma once

#include <QString>
#include <QStringList>

class Cart;

// What the till writes about one cart line, read by the table row and the card alike: the
// name as the invoice shows it, the price mark, the detail groups, the below-cost warning
// and the offer hints of the line's product. Money goes through formatMoney.
struct CartLineText
{
    QString name;
    // "Last price" or "Wholesale" with its explanation; empty for a list or typed price.
    QString priceMark;
    QString priceMarkTip;
    // Unit price, unit and discount; the offer; the modifiers; the installment plan. Only the
    // groups the line has, each one text.
    QStringList groups;
    // Empty unless the line sells below what its stock cost.
    QString belowCostTip;
    QStringList hints;

    // `showOfferName`: the `offer` flag of `invoice_options`; `showPlan`: installment plans on.
    static CartLineText of(const Cart &cart, int index, bool showOfferName, bool showPlan);
};
