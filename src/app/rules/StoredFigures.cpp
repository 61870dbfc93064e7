#include "app/rules/StoredFigures.h"

#include "app/i18n/Translator.h"

#include <QHash>

namespace {

using Sign = FigureRule::Sign;

constexpr FigureRule kMoney = FigureRule::money();
constexpr FigureRule kCount{FigureRule::Kind::Quantity, Sign::NonNegative};
constexpr FigureRule kPositive = FigureRule::quantity();
constexpr FigureRule kPercent = FigureRule::percent();

const QHash<QString, StoredFigures::Column> &columns()
{
    static const QHash<QString, StoredFigures::Column> all{
        {"products.cost_price", {tr_key("Cost Price"), kMoney}},
        {"products.sale_price", {tr_key("Sale Price"), kMoney}},
        {"products.wholesale_price", {tr_key("Wholesale Price"), kMoney}},
        {"products.min_stock_level", {tr_key("Min Stock Level"), kCount}},
        {"products.expire_after_value", {tr_key("Expire After Value"), kCount}},
        {"products.min_expiry_level", {tr_key("Min Expiry Level"), kCount}},
        {"product_units.factor", {tr_key("Pack Size"), kPositive}},
        {"product_units.cost_price", {tr_key("Cost Price"), kMoney}},
        {"product_units.sale_price", {tr_key("Sale Price"), kMoney}},
        {"product_units.wholesale_price", {tr_key("Wholesale Price"), kMoney}},
        {"product_combo_items.quantity", {tr_key("Quantity"), kPositive}},
        // The form and the import write a limit of 0 or more; one below 0, which an earlier
        // build let through, has always meant none and still restores. Balances run either way.
        {"contacts.credit_limit", {tr_key("Credit Limit"), kMoney, FigureRule::money(Sign::Any)}},
        {"contacts.opening_balance", {tr_key("Opening Balance"), FigureRule::money(Sign::Any)}},
        {"contacts.balance", {tr_key("Balance"), FigureRule::money(Sign::Any)}},
        {"contacts.commission_value", {tr_key("Commission Value"), kMoney}},
        {"offers.value", {tr_key("Value"), kMoney}},
        {"offers.max_discount", {tr_key("Max Discount"), kMoney}},
        {"offers.min_quantity", {tr_key("Minimum Quantity"), kCount}},
        {"offers.min_amount", {tr_key("Minimum Spend"), kMoney}},
        {"offers.buy_quantity", {tr_key("Buy Quantity"), kPositive}},
        {"offers.get_quantity", {tr_key("Get Quantity"), kPositive}},
        {"offers.reward_value", {tr_key("Reward Value"), kMoney}},
        {"offers.bundle_price", {tr_key("Bundle Price"), kMoney}},
        {"offer_tiers.min_quantity", {tr_key("Minimum Quantity"), kCount}},
        {"offer_tiers.discount_value", {tr_key("Discount Value"), FigureRule::money(Sign::Positive)}},
        {"installment_plans.down_payment_percent", {tr_key("Down Payment %"), kPercent}},
        // Interest is a rate on the financed part, not a share of it: it may pass 100.
        {"installment_plans.interest_percent", {tr_key("Interest %"), kCount}},
        {"installment_plan_items.share_percent", {tr_key("Share %"), kPercent}},
        {"installment_plan_items.due_after_value", {tr_key("Due After"), kCount}},
        {"tax_rates.rate", {tr_key("Rate"), kPercent}},
        {"warranties.duration_value", {tr_key("Duration Value"), kCount}},
        {"modifiers.price", {tr_key("Additional Price"), kMoney}},
    };
    return all;
}

QString text(const StoredFigures::Sibling &sibling, const char *column)
{
    return sibling ? sibling(column).trimmed() : QString();
}

// Whether the row's kind makes the figure a percentage (at most 100) rather than an amount.
bool isPercent(const QString &key, const StoredFigures::Sibling &sibling)
{
    // Without the row (a spreadsheet cell read alone) the figure is held to the amount's rule.
    if (!sibling)
        return false;
    // An unknown commission type is read as a percentage, so it is held to one.
    if (key == QLatin1String("contacts.commission_value"))
        return text(sibling, "commission_type") != QLatin1String("amount");
    if (key == QLatin1String("offer_tiers.discount_value"))
        return text(sibling, "discount_type") != QLatin1String("fixed");
    if (key == QLatin1String("offers.reward_value"))
        return text(sibling, "reward_type") == QLatin1String("percentage");
    if (key == QLatin1String("offers.value")) {
        const QString type = text(sibling, "offer_type");
        if (type == QLatin1String("percentage_discount") || type == QLatin1String("percentage"))
            return true;
        return (type == QLatin1String("spend_x_get_discount") || type == QLatin1String("coupon"))
               && text(sibling, "discount_kind") == QLatin1String("percentage");
    }
    return false;
}

} // namespace

std::optional<StoredFigures::Column> StoredFigures::of(const QString &table, const QString &column, const Sibling &sibling)
{
    const QString key = table + QLatin1Char('.') + column.toLower();
    const auto it = columns().constFind(key);
    if (it == columns().constEnd())
        return std::nullopt;
    Column found = *it;
    if (isPercent(key, sibling)) {
        found.rule = FigureRule(FigureRule::Kind::Percent, found.rule.sign());
        found.kept.reset();
    }
    return found;
}

double StoredFigures::require(const QString &table, const QString &column, const QVariant &value, double blank,
                              const Sibling &sibling)
{
    if (FigureRule::isBlank(value))
        return blank;
    const std::optional<Column> found = of(table, column, sibling);
    Q_ASSERT(found); // every caller names a column of the table above
    return found ? found->rule.requireTitled(found->title, value) : value.toDouble();
}
