/*
 * Turns raw quantities and stored figures into costs, for purchase lines and for whole sales.
 * Input numbers pass through finiteOr or an isfinite check first, so blanks and non-numbers become
 * a fallback instead of spreading NaN through the sums. costSaleLines walks the cart in order with
 * a single FifoCostTracker, whose layers are used up as it goes, so the result depends on the
 * order of the lines. Totals stay unrounded, while per-unit figures are rounded to 4 decimals.
 */
#include "app/catalog/FifoCosting.h"

#include "app/catalog/FifoCostTracker.h"
#include "app/core/Numbers.h"
#include "app/data/QueryBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

double FifoCosting::finiteOr(const QVariant &value, double fallback)
{
    if (!value.isValid() || value.isNull())
        return fallback;
    // Blank text is caught before the conversion, so the result does not depend on how
    // num::fromValue reads an empty string.
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return fallback;
    // NaN as the conversion default marks a failed read, so one isfinite test catches both that
    // and a real infinity.
    const double number = num::fromValue(value, std::numeric_limits<double>::quiet_NaN());
    return std::isfinite(number) ? number : fallback;
}

double FifoCosting::round4(double value)
{
    return std::isfinite(value) ? num::roundHalfUp(value, 4) : 0.0;
}

double FifoCosting::round4(const QVariant &value)
{
    return round4(finiteOr(value, 0));
}

// Example: quantity 2, unit_factor 12, unit_cost 60 and discount 20 give a gross of 100 over 24
// base units. A document discount of 20 on a subtotal of 200 leaves a share of 0.9, so the cost is
// 90 / 24 = 3.75.
double FifoCosting::netUnitCost(const QVariantMap &line, const std::optional<QVariantMap> &document)
{
    const double quantity = finiteOr(line.value(QStringLiteral("quantity")), 0);
    double factor = finiteOr(line.value(QStringLiteral("unit_factor")), 1);
    if (factor == 0)
        factor = 1;
    const double base = quantity * factor;
    // A zero or negative base ends here, which also keeps the division below from dividing by
    // zero.
    if (!(base > 0))
        return 0;
    // A line discount larger than the line gives 0, not a negative cost.
    const double gross = std::max(0.0, quantity * finiteOr(line.value(QStringLiteral("unit_cost")), 0) -
                                           finiteOr(line.value(QStringLiteral("discount")), 0));
    double share = 1;
    if (document) {
        const double subtotal = finiteOr(document->value(QStringLiteral("subtotal")), 0);
        const double discount = finiteOr(document->value(QStringLiteral("discount")), 0);
        // Both figures must be positive: this avoids dividing by a zero subtotal and leaves the
        // share at 1 when there is no discount.
        if (subtotal > 0 && discount > 0)
            share = std::max(0.0, 1 - discount / subtotal);
    }
    return round4(gross * share / base);
}

namespace {

// Components of a combo with whether each keeps stock, in the order they were added.
SqlRows comboComponents(qint64 comboId)
{
    return QueryBuilder::table(QStringLiteral("product_combo_items as ci"))
        .join(QStringLiteral("products as c"), QStringLiteral("c.id"), QStringLiteral("="),
              QStringLiteral("ci.component_product_id"))
        .select(QStringLiteral("ci.component_product_id"), QStringLiteral("ci.quantity"), QStringLiteral("c.allow_stock"))
        .where(QStringLiteral("ci.combo_product_id"), comboId)
        .orderByAsc(QStringLiteral("ci.id"))
        .get();
}

// Cost per unit of `quantity`; a line of nothing costs nothing per unit (never NaN).
double perUnit(double cost, double quantity)
{
    return quantity == 0 ? 0.0 : FifoCosting::round4(cost / quantity);
}

} // namespace

CostedSale FifoCosting::costSaleLines(const QList<CostLineInput> &lines, const QVariant &branch)
{
    // The tracker must outlive the loop. With layers of 5 at 10 and 5 at 12, two lines of 5 of
    // that product cost 50 and then 60; a new tracker per line would charge 50 twice.
    FifoCostTracker tracker(branch);
    CostedSale sale;
    sale.lines.reserve(lines.size());
    for (const CostLineInput &input : lines) {
        const double quantity = std::isfinite(input.quantity) ? input.quantity : 0.0;
        CostedLine line;
        if (input.productType == QLatin1String("combo")) {
            QList<CostComponent> components;
            for (const SqlRow &item : comboComponents(input.productId)) {
                CostComponent component;
                component.productId = item.toInt(QStringLiteral("component_product_id"));
                // Components are counted in base units per set: the line's unit factor is not applied.
                component.quantity = round4(quantity * finiteOr(item.value(QStringLiteral("quantity")), 0));
                component.allowStock = item.toInt(QStringLiteral("allow_stock")) == 1;
                const double cost = tracker.take(component.productId, component.quantity);
                component.baseUnitCost = perUnit(cost, component.quantity);
                line.total += cost;
                components.append(component);
            }
            // A combo with no components, or whose components cost nothing, is costed as a product
            // of its own. unitCost consumes no layers, and the component figures stay as they
            // were.
            if (line.total <= 0)
                line.total = quantity * tracker.unitCost(input.productId);
            line.unitCost = line.baseUnitCost = perUnit(line.total, quantity);
            line.components = std::move(components);
        } else {
            const double factor = std::isfinite(input.unitFactor) && input.unitFactor != 0 ? input.unitFactor : 1.0;
            const double base = round4(quantity * factor);
            line.total = tracker.take(input.productId, base);
            // Example: 2 boxes of 12 costing 48 in total give 24 per sold unit and 2 per base
            // unit.
            line.unitCost = perUnit(line.total, quantity);
            line.baseUnitCost = perUnit(line.total, base);
        }
        sale.total += line.total;
        sale.lines.append(std::move(line));
    }
    return sale;
}
