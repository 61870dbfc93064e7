/*
 * Writes a sales return in one transaction and gives back its id. The rows sent are filtered and
 * checked first; then linesOfSale or linesWithoutSale turns them into Line values, the former from
 * the stored sale, the latter from the input and the product. SaleReturnFigures makes the totals
 * from these. The header is inserted before the item rows and stock movements, because both carry
 * its id. The day summary, stock ledger, shift and customer balance follow.
 */
#include "app/sales/SaleReturnWriter.h"

#include "app/catalog/FifoCostTracker.h"
#include "app/catalog/FifoCosting.h"
#include "app/catalog/StockLedger.h"
#include "app/contacts/CommissionLedger.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/ProductDaySummary.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SaleStatus.h"
#include "app/data/StoredEnums.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/payments/ContactBalance.h"
#include "app/rules/FigureRule.h"
#include "app/rules/StoredText.h"
#include "app/sales/SaleReturnFigures.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Quantities are doubles, and sums such as 0.1 + 0.2 miss 0.3 by a hair. A difference up to this
// size counts as nothing left, or as nothing too much.
constexpr double kQuantityEpsilon = 1e-9;

// Brings null, invalid and empty string to one form, an invalid QVariant, so the code below can
// test with isNull() alone and empty text is stored as null.
QVariant orNull(const QVariant &value)
{
    return value.isNull() || !value.isValid() || value.toString().isEmpty() ? QVariant() : value;
}

// A line as it is written, whatever the screen sent.
struct Line
{
    // Stays null for a return without a sale.
    QVariant saleItemId;
    qint64 productId = 0;
    QString productType;
    // When off, the line is recorded but moves no stock. For a combo the flags of its components
    // count instead.
    bool allowStock = false;
    QVariant productUnitId;
    // Base units in one unit of the line: with 12, a quantity of 2 moves 24 in stock.
    double unitFactor = 1;
    QVariant unitName;
    double quantity = 0;
    double unitPrice = 0;
    QVariant taxRateId;
    double taxRate = 0;
    // Money for the whole line, not for each unit.
    double discount = 0;
    std::optional<double> unitCost; // the sale line's
};

// Names the line in error messages. The product is left-joined, so its name can be missing; the
// message then shows its id, such as #17.
QString lineName(const SqlRow &saleItem)
{
    const QString name = saleItem.text(QStringLiteral("product_name"));
    return name.isEmpty() ? QStringLiteral("#") + saleItem.text(QStringLiteral("product_id")) : name;
}

// The sale's lines named by the return, re-read with what was already returned of each.
QList<Line> linesOfSale(const SqlRow &sale, const QList<SaleReturnItemInput> &items, double &saleLines, bool &rest)
{
    // saleLines and rest are results as well: the sum over the sale's lines, needed for the cart
    // share, and whether this return empties the sale. The prices, discounts and units come from
    // this query, so what the screen sent for them has no effect.
    const QVariant saleId = sale.value(QStringLiteral("id"));
    const SqlRows stored =
        QueryBuilder::table(QStringLiteral("sale_items as si"))
            .leftJoin(QStringLiteral("products as p"), QStringLiteral("p.id"), QStringLiteral("="), QStringLiteral("si.product_id"))
            .leftJoin(QStringLiteral("tax_rates as tr"), QStringLiteral("tr.id"), QStringLiteral("="), QStringLiteral("si.tax_rate_id"))
            .select(QStringLiteral("si.id"), QStringLiteral("si.product_id"), QStringLiteral("si.product_unit_id"),
                    QStringLiteral("si.unit_factor"), QStringLiteral("si.unit_name"), QStringLiteral("si.quantity"),
                    QStringLiteral("si.unit_price"), QStringLiteral("si.discount"), QStringLiteral("si.tax_rate_id"),
                    QStringLiteral("si.unit_cost"), QStringLiteral("tr.rate AS tax_rate"), QStringLiteral("p.name AS product_name"),
                    QStringLiteral("p.product_type"), QStringLiteral("p.allow_stock"))
            .selectRaw(QStringLiteral("(SELECT COALESCE(SUM(sri.quantity), 0) FROM sale_return_items sri "
                                      "WHERE sri.sale_item_id = si.id) AS returned_quantity"))
            .where(QStringLiteral("si.sale_id"), saleId)
            .orderByAsc(QStringLiteral("si.id"))
            .get();
    QHash<qint64, SqlRow> byId;
    saleLines = 0;
    for (const SqlRow &row : stored) {
        byId.insert(row.toInt(QStringLiteral("id")), row);
        // Each stored line counts, whether it is being returned or not, because the cart discount
        // was given on the sale as a whole.
        saleLines += row.toDouble(QStringLiteral("quantity")) * row.toDouble(QStringLiteral("unit_price")) -
                     row.toDouble(QStringLiteral("discount"));
    }

    QHash<qint64, double> asked; // by sale line, so two entries of one line count together
    QList<Line> lines;
    for (const SaleReturnItemInput &item : items) {
        const auto found = byId.constFind(item.saleItemId.toLongLong());
        // byId holds only this sale's lines, so the id of a line from another sale is refused in
        // the same way as a missing one.
        if (item.saleItemId.isNull() || found == byId.constEnd())
            throw AppError(tr_key("The line is not part of this sale"), QStringLiteral("RETURN_LINE_UNKNOWN"));
        const SqlRow &row = *found;
        const double sold = row.toDouble(QStringLiteral("quantity"));
        const double returnable = std::max(0.0, sold - row.toDouble(QStringLiteral("returned_quantity")));
        // A line starts at 0 on its first entry. Two entries of 3 for a line with 5 left add up to
        // 6, and the second is refused although each would fit alone.
        double &total = asked[row.toInt(QStringLiteral("id"))];
        total += item.quantity;
        // Tested apart from the limit below, so a line with nothing left says that it is fully
        // returned instead of naming a maximum of 0.
        if (returnable <= kQuantityEpsilon)
            throw errorWithValues(tr_key("{name} — {reason}"),
                                  {{"name", lineName(row)}, {"reason", messageValue(tr_key("Already fully returned"))}},
                                  QStringLiteral("RETURN_EXCEEDED"));
        if (total > returnable + kQuantityEpsilon)
            throw errorWithValues(tr_key("{name} — {reason} ({quantity})"),
                                  {{"name", lineName(row)},
                                   {"reason", messageValue(tr_key("Maximum return quantity reached"))},
                                   {"quantity", num::shortest(returnable)}},
                                  QStringLiteral("RETURN_EXCEEDED"));
        Line line;
        line.saleItemId = row.value(QStringLiteral("id"));
        line.productId = row.toInt(QStringLiteral("product_id"));
        line.productType = row.text(QStringLiteral("product_type"));
        line.allowStock = row.toBool(QStringLiteral("allow_stock"));
        line.productUnitId = orNull(row.value(QStringLiteral("product_unit_id")));
        line.unitFactor = row.toDouble(QStringLiteral("unit_factor"), 1);
        line.unitName = orNull(row.value(QStringLiteral("unit_name")));
        line.quantity = item.quantity;
        line.unitPrice = row.toDouble(QStringLiteral("unit_price"));
        line.taxRateId = orNull(row.value(QStringLiteral("tax_rate_id")));
        line.taxRate = row.toDouble(QStringLiteral("tax_rate"));
        // The line's discount is shared out by quantity: 6 on 3 sold gives 2 for each one
        // returned.
        line.discount = SaleReturnFigures::discountShare(row.toDouble(QStringLiteral("discount")), item.quantity, sold);
        // Once this is set, even to 0, create() uses it as the line's cost and does not ask the
        // FIFO tracker.
        line.unitCost = row.toDouble(QStringLiteral("unit_cost"));
        lines.append(line);
    }
    // Whether nothing of the sale is left to return after this one.
    rest = true;
    // Runs over all stored lines, not just the returned ones. asked.value gives 0 for a line the
    // return does not name, so a single untouched line with goods left is enough to make rest
    // false.
    for (const SqlRow &row : stored) {
        const double left = row.toDouble(QStringLiteral("quantity")) - row.toDouble(QStringLiteral("returned_quantity")) -
                            asked.value(row.toInt(QStringLiteral("id")));
        if (left > kQuantityEpsilon)
            rest = false;
    }
    return lines;
}

// Lines without a sale: the product's kind and stock flag are read, the rest is as sent.
QList<Line> linesWithoutSale(const QList<SaleReturnItemInput> &items)
{
    // A product on two rows puts its id in twice, but the hash below still holds it once, and both
    // rows find it there.
    QVariantList ids;
    for (const SaleReturnItemInput &item : items)
        ids.append(item.productId);
    QHash<qint64, SqlRow> products;
    for (const SqlRow &row : QueryBuilder::table(QStringLiteral("products"))
                                 .select(QStringLiteral("id"), QStringLiteral("product_type"), QStringLiteral("allow_stock"))
                                 .whereIn(QStringLiteral("id"), ids)
                                 .get())
        products.insert(row.toInt(QStringLiteral("id")), row);
    QList<Line> lines;
    for (const SaleReturnItemInput &item : items) {
        const auto product = products.constFind(item.productId);
        if (product == products.constEnd())
            throw AppError(tr_key("Product not found"), QStringLiteral("PRODUCT_NOT_FOUND"));
        // unitCost and saleItemId are left unset. The missing cost is what sends create() to the
        // FIFO tracker.
        Line line;
        line.productId = item.productId;
        line.productType = product->text(QStringLiteral("product_type"));
        line.allowStock = product->toBool(QStringLiteral("allow_stock"));
        line.productUnitId = orNull(item.productUnitId);
        // A factor of 0 would bring nothing back into stock and a negative one would take goods
        // out, so both count as 1.
        line.unitFactor = item.unitFactor > 0 ? item.unitFactor : 1;
        line.unitName = orNull(item.unitName);
        line.quantity = item.quantity;
        line.unitPrice = item.unitPrice;
        line.taxRateId = orNull(item.taxRateId);
        line.taxRate = item.taxRate;
        line.discount = item.discount;
        lines.append(line);
    }
    return lines;
}

// One product inside a combo, with the quantity that a single combo contains.
struct Component
{
    qint64 productId = 0;
    double quantity = 0;
    bool allowStock = false;
};

// Reads the components of the returned combos in one query, keyed by the combo's product id. A
// combo without components has no entry, and value() then gives an empty list.
QHash<qint64, QList<Component>> comboComponents(const QList<Line> &lines)
{
    QVariantList combos;
    for (const Line &line : lines)
        if (line.productType == QLatin1String("combo"))
            combos.append(line.productId);
    QHash<qint64, QList<Component>> components;
    if (combos.isEmpty())
        return components;
    // An inner join: a component whose product row is gone is left out, so it adds no cost and
    // brings back no stock.
    for (const SqlRow &row : QueryBuilder::table(QStringLiteral("product_combo_items as ci"))
                                 .join(QStringLiteral("products as p"), QStringLiteral("p.id"), QStringLiteral("="),
                                       QStringLiteral("ci.component_product_id"))
                                 .select(QStringLiteral("ci.combo_product_id"), QStringLiteral("ci.component_product_id"),
                                         QStringLiteral("ci.quantity"), QStringLiteral("p.allow_stock"))
                                 .whereIn(QStringLiteral("ci.combo_product_id"), combos)
                                 .orderByAsc(QStringLiteral("ci.id"))
                                 .get())
        components[row.toInt(QStringLiteral("combo_product_id"))].append(
            {row.toInt(QStringLiteral("component_product_id")), row.toDouble(QStringLiteral("quantity")),
             row.toBool(QStringLiteral("allow_stock"))});
    return components;
}

} // namespace

// What can be judged from the input alone is checked before the transaction starts; whatever
// depends on the stored sale, earlier returns or products is checked inside it.
qint64 SaleReturnWriter::create(const SaleReturnInput &input, const SaleReturnContext &context)
{
    // A row naming nothing, or left at 0, is not returned; every other figure passes the
    // figure rule, named by the row's position.
    QList<SaleReturnItemInput> items;
    const FigureRule moneyRule = FigureRule::money();
    const bool againstSale = !orNull(input.saleId).isNull();
    for (int i = 0; i < input.items.size(); ++i) {
        SaleReturnItemInput item = input.items.at(i);
        // A row with only a product id passes here even against a sale, and linesOfSale then
        // refuses it for naming no sale line. Only a quantity of exactly 0 is skipped; a negative
        // one goes on to the figure rule.
        if ((item.productId <= 0 && orNull(item.saleItemId).isNull()) || item.quantity == 0)
            continue;
        // i + 1 is the position among the rows as sent, so skipped rows still count: if the second
        // row is at 0, the third is still named as 3.
        item.quantity = FigureRule::quantity().requireOnLine(i + 1, t("Quantity"), item.quantity);
        // Against a sale these three figures are not looked at, because linesOfSale takes them
        // from the stored line.
        if (!againstSale) {
            item.unitPrice = moneyRule.requireOnLine(i + 1, t("Unit Price"), item.unitPrice);
            item.discount = moneyRule.requireOnLine(i + 1, t("Discount"), item.discount);
            item.taxRate = FigureRule(FigureRule::Kind::Quantity, FigureRule::Sign::NonNegative)
                               .requireOnLine(i + 1, t("Tax Rate"), item.taxRate);
        }
        items.append(item);
    }
    // Also reached when rows were sent but each of them was skipped above.
    if (items.isEmpty())
        throw AppError(tr_key("Select at least one item to return"), QStringLiteral("NOTHING_TO_RETURN"));
    storedtext::requireFits(t("Notes"), input.notes, storedtext::NOTE_LENGTH);

    // Read once, so the return, its item rows and its stock movements carry the same time.
    const QString now = Clock::current().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QVariant saleId = orNull(input.saleId);
    QVariant method;

    // The sale's status, the quantities already returned and the earlier refunds are read in the
    // same transaction that writes the new return. What the lambda returns, the new id, becomes
    // the result of create().
    return QueryBuilder::transaction([&](QueuedConnection &) {
        QList<Line> lines;
        QVariant customerId = orNull(input.customerId);
        double share = 1;
        // A negative ceiling means none: a return without a sale has no grand total to stay under.
        double ceiling = -1;
        bool rest = false;
        if (!saleId.isNull()) {
            const SqlRows found = QueryBuilder::table(QStringLiteral("sales")).findById(saleId);
            if (found.isEmpty())
                throw AppError(tr_key("Sale not found"), QStringLiteral("SALE_NOT_FOUND"));
            const SqlRow &sale = found.first();
            if (sale.text(QStringLiteral("status")) != storedText(SaleStatus::Completed))
                throw AppError(tr_key("Only a completed sale can be refunded"), QStringLiteral("SALE_NOT_COMPLETED"));
            customerId = orNull(sale.value(QStringLiteral("customer_id")));
            // The sale's own method stays open to its return after the shop switched it off.
            method = PaymentMethods::require(context.paymentMethods, input.paymentMethod,
                                             PaymentMethods::selection(sale.value(QStringLiteral("payment_method"))));
            double saleLines = 0;
            lines = linesOfSale(sale, items, saleLines, rest);
            // A sale on installments carries interest that no return line gives back.
            if (rest && QueryBuilder::table(QStringLiteral("installment_contracts")).where(QStringLiteral("sale_id"), saleId).count() > 0)
                rest = false;
            // Has to come after linesOfSale, which fills saleLines.
            share = SaleReturnFigures::cartShare(sale.toDouble(QStringLiteral("discount")), saleLines);
            // An aggregate without grouping gives one row even when nothing matches, and COALESCE
            // makes it 0, so the first return of a sale needs no special case.
            const double refunded = QueryBuilder::table(QStringLiteral("sale_returns"))
                                        .selectRaw(QStringLiteral("COALESCE(SUM(grand_total), 0) AS refunded"))
                                        .where(QStringLiteral("sale_id"), saleId)
                                        .get()
                                        .value(0)
                                        .toDouble(QStringLiteral("refunded"));
            // A sale of 100 with 60 already refunded leaves at most 40. The floor of 0 matters:
            // SaleReturnFigures::of would read a negative value as "no ceiling" and refund the
            // full amount.
            ceiling = std::max(0.0, sale.toDouble(QStringLiteral("grand_total")) - refunded);
        } else {
            method = PaymentMethods::require(context.paymentMethods, input.paymentMethod);
            lines = linesWithoutSale(items);
        }

        QList<SaleReturnFigures::Line> money;
        for (const Line &line : lines)
            money.append({line.quantity, line.unitPrice, line.discount, line.taxRate});
        // Without a sale the starting values still hold (share 1, no ceiling, rest false), and the
        // grand total is simply the rounded sum of the lines.
        const SaleReturnFigures figures = SaleReturnFigures::of(money, share, context.digits, ceiling, rest);
        // The figures were checked row by row, but not the total they lead to. It passes the money
        // rule here, before a number is taken or a row is written.
        FigureRule::money().require(t("Grand Total"), figures.grandTotal);
        // A null method means that nothing is paid out: paid is 0, and the whole total goes to the
        // customer's balance at the end.
        const double paid = method.isNull() ? 0.0 : figures.grandTotal;

        QVariant representativeId;
        // The cashier is stored as the representative only if the shop allows it and
        // findRepresentative knows the id. The lookup stands last, so it runs only when the other
        // two conditions hold.
        if (context.allowRepresentatives && !orNull(context.cashierId).isNull() &&
            commission::findRepresentative(context.cashierId))
            representativeId = context.cashierId;

        // Taken after the checks on the sale, the lines and the total, so a return that fails one
        // of them never asks for a number.
        const qint64 number = numbering::allocateNumber(QStringLiteral("sales_return"));
        const QString reference = numbering::formatSaleReturnNumber(number);
        // Null both without a shift store and when the store has no active shift.
        const QVariant shiftId = context.shift ? orNull(context.shift->activeId()) : QVariant();
        // Inserted ahead of everything else that belongs to the return, because the item rows, the
        // stock movements and the day summary all need its id.
        const qint64 returnId = QueryBuilder::table(QStringLiteral("sale_returns"))
                                    .insert({{"branch_id", context.branchId},
                                             {"return_number", number},
                                             {"sale_id", saleId},
                                             {"customer_id", customerId},
                                             {"cashier_id", orNull(context.cashierId)},
                                             {"cashier_name", orNull(context.cashierName)},
                                             {"representative_id", representativeId},
                                             {"latitude", context.latitude},
                                             {"longitude", context.longitude},
                                             {"location_accuracy", context.locationAccuracy},
                                             {"location_source", context.locationSource},
                                             {"shift_id", shiftId},
                                             {"return_date", now},
                                             {"subtotal", figures.subtotal},
                                             {"tax_total", figures.taxTotal},
                                             {"discount", figures.discount},
                                             {"grand_total", figures.grandTotal},
                                             {"paid_amount", paid},
                                             {"payment_method", method},
                                             {"notes", orNull(input.notes)},
                                             {"created_at", now},
                                             {"updated_at", now}})
                                    .lastInsertId;

        // One tracker for the whole return, so a product on several lines reads its layers once.
        FifoCostTracker tracker(context.branchId);
        const QHash<qint64, QList<Component>> components = comboComponents(lines);
        // Both lists are filled in the loop and written after it. The costs of all lines are thus
        // read before any stock of this return is written, and one line's goods cannot change the
        // cost of the next.
        QList<SqlRecord> rows;
        QList<StockMovement> stock;
        // Puts the return's branch, id and reference on each movement, so the two callers below
        // give only what differs. The quantity is not negated, as the goods come in.
        const auto stockRow = [&](qint64 productId, double quantity, double unitCost, const QVariant &notes) {
            StockMovement movement;
            movement.branchId = context.branchId;
            movement.productId = productId;
            movement.quantity = quantity;
            movement.unitCost = unitCost;
            movement.sourceType = StockSourceType::SaleReturn;
            movement.sourceId = returnId;
            movement.reference = reference;
            movement.notes = notes;
            stock.append(movement);
        };
        for (const Line &line : lines) {
            const bool combo = line.productType == QLatin1String("combo");
            double unitCost = 0;
            // The cost of one unit of the line, from the first source that applies: the sale line,
            // the sum of a combo's components, or the product's FIFO cost times the unit factor.
            if (line.unitCost) {
                unitCost = *line.unitCost;
            } else if (combo) {
                // Components of 2 at 3.00 and 1 at 4.00 make a combo cost of 10. If the sum is 0,
                // as with a combo that has no components, the cost of the combo product itself is
                // used.
                double sum = 0;
                for (const Component &component : components.value(line.productId))
                    sum += component.quantity * tracker.unitCost(component.productId);
                unitCost = FifoCosting::round4(sum > 0 ? sum : tracker.unitCost(line.productId));
            } else {
                // The tracker's cost is for one base unit: at 5 a piece, a box of 12 costs 60.
                unitCost = FifoCosting::round4(tracker.unitCost(line.productId) * line.unitFactor);
            }
            // line_total is the amount before the cart share is applied, so the item rows add up
            // to the sum of the lines and not to the grand total. The tax rate is passed as 0
            // because lineAmount does not use it.
            rows.append({{"sale_return_id", returnId},
                         {"sale_item_id", line.saleItemId},
                         {"product_id", line.productId},
                         {"product_unit_id", line.productUnitId},
                         {"unit_factor", line.unitFactor},
                         {"unit_name", line.unitName},
                         {"quantity", line.quantity},
                         {"unit_cost", unitCost},
                         {"unit_price", line.unitPrice},
                         {"tax_rate_id", line.taxRateId},
                         {"discount", line.discount},
                         {"line_total", SaleReturnFigures::lineAmount({line.quantity, line.unitPrice, line.discount, 0})},
                         {"created_at", now}});
            // A combo keeps no stock of its own: its stock-kept components come back.
            if (combo) {
                // Records which combo brought the component back, for example combo:17.
                const QString notes = QStringLiteral("combo:") + QString::number(line.productId);
                // Returning 3 combos with 2 of a component each brings back 6. The cost comes from
                // the tracker even when the sale line has one, because that one covers the whole
                // combo and not a single component.
                for (const Component &component : components.value(line.productId))
                    if (component.allowStock)
                        stockRow(component.productId, line.quantity * component.quantity,
                                 FifoCosting::round4(tracker.unitCost(component.productId)), notes);
            } else if (line.allowStock) {
                // Stock is counted in base units, so the quantity is multiplied by the factor and
                // the cost divided by it: 2 boxes of 12 at 60 become 24 pieces at 5. A factor of 0
                // or below leaves the cost undivided.
                stockRow(line.productId, FifoCosting::round4(line.quantity * line.unitFactor),
                         FifoCosting::round4(line.unitFactor > 0 ? unitCost / line.unitFactor : unitCost), QVariant());
            }
        }
        QueryBuilder::table(QStringLiteral("sale_return_items")).pulckInsert(rows);
        // addReturn is handed only the id, so the header and the item rows have to be stored by
        // this point.
        productdays::addReturn(returnId);
        stockledger::write(stock, now);

        // The shift is told of the refund whatever the method; a null method arrives as an empty
        // string.
        if (context.shift)
            context.shift->recordSaleRefund(figures.grandTotal, method.toString());

        // Either 0 or the whole grand total, as paid has no value in between. A return of 40 left
        // on the account changes the customer's balance by -40; without a customer there is no
        // balance to change.
        const double unpaid = figures.grandTotal - paid;
        if (!customerId.isNull() && unpaid > 0)
            balance::adjustContactBalance(customerId, -unpaid);
        return returnId;
    });
}
