/*
 * Turns the cart into a stored sale. complete() checks the right and the lines, fixes the totals,
 * then writes everything in one transaction: number, costing, credit check, sale row, items,
 * contracts, offers, partner shares, stock, shift, table and customer balance. Later writes need
 * the sale id, and the contracts also need the item ids, so that order matters. The helpers above
 * it build rows from the cart and match lists by line position. An exception from the transaction
 * leaves the cart as it was, since the cart is reset only at the end.
 */
#include "app/pos/SaleCheckout.h"

#include "app/catalog/FifoCosting.h"
#include "app/catalog/StockLedger.h"
#include "app/contacts/CommissionLedger.h"
#include "app/contacts/CommissionRules.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/ProductDaySummary.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SaleStatus.h"
#include "app/data/StoredEnums.h"
#include "app/data/TableStatus.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/payments/ContactBalance.h"
#include "app/pos/SaleRecords.h"
#include "app/shell/StoreRights.h"

#include <QDebug>
#include <QJsonDocument>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Makes null, invalid and empty-text values one and the same null, so optional columns store NULL
// and not an empty string. A zero is kept, because its text "0" is not empty.
QVariant orNull(const QVariant &value)
{
    return value.isNull() || !value.isValid() || value.toString().isEmpty() ? QVariant() : value;
}

double round2(double value)
{
    return num::roundHalfUp(value, 2);
}

// Called before the transaction opens, so a refused cart takes no invoice number. The test is
// written as !(quantity > 0) so that NaN is refused along with zero and negatives.
void refuseUnsellableLines(const Cart &cart)
{
    if (cart.isEmpty())
        throw AppError(tr_key("Cart is empty"), QStringLiteral("CART_EMPTY"));
    for (const CartLine &line : cart.lines())
        if (!(line.quantity > 0))
            throw errorWithValues(tr_key("The quantity of {name} must be above 0"), {{"name", line.productName}},
                                  QStringLiteral("ZERO_QUANTITY"));
}

// The line's own offer context wins, but only when it belongs to the offer the line carries now.
// Otherwise the cart's offers are searched by id, and an offer found in neither place gives an
// empty type.
QString offerTypeOf(const CartLine &line, const QList<offers::CartOffer> &cartOffers)
{
    if (line.offerCtx && line.offerCtx->offerId == line.offerId)
        return line.offerCtx->offerType;
    for (const offers::CartOffer &offer : cartOffers)
        if (offer.id == line.offerId)
            return offer.offerType;
    return {};
}

QList<SqlRecord> offerRows(const Cart &cart, const QVariant &saleId, const QString &now)
{
    QMap<qint64, double> sums; // by offer id, first met first
    // QMap sorts by key, so this list keeps the order in which the cart's lines first mention each
    // offer.
    QList<qint64> order;
    QHash<qint64, QString> types;
    for (const CartLine &line : cart.lines()) {
        if (line.offerId <= 0 || !(line.offerDiscount > 0))
            continue;
        if (!sums.contains(line.offerId)) {
            order.append(line.offerId);
            types.insert(line.offerId, offerTypeOf(line, cart.cartOffers()));
        }
        // Lines that share an offer are added up into one row, and rounding waits for the sum:
        // 1.50 and 2.25 from offer 7 become a single row of 3.75.
        sums[line.offerId] += line.offerDiscount;
    }
    QList<SqlRecord> rows;
    for (qint64 offerId : order)
        if (sums.value(offerId) > 0)
            rows.append({{"sale_id", saleId},
                         {"offer_id", offerId},
                         {"offer_type", types.value(offerId)},
                         {"discount_amount", round2(sums.value(offerId))},
                         {"created_at", now}});
    // A promotion records what it took after the cart's cap, so the rows add up to the
    // promotion part of the sale's discount; one the cap left nothing is not recorded.
    const QList<offers::AppliedPromotion> &promotions = cart.appliedPromotions();
    const QList<double> takes = cart.promotionTakes();
    // Promotions and takes are paired by position, and the double bound stops at the shorter list.
    for (int i = 0; i < promotions.size() && i < takes.size(); ++i)
        if (takes[i] > 0)
            rows.append({{"sale_id", saleId},
                         {"offer_id", promotions[i].offerId},
                         {"offer_type", promotions[i].offerType},
                         {"discount_amount", round2(takes[i])},
                         {"created_at", now}});
    return rows;
}

// What the sale takes from stock: the stock-kept lines, and a combo's stock-kept components.
QList<StockMovement> stockMovements(const Cart &cart, const CostedSale &costed, const QVariant &saleId, qint64 branchId,
                                    const QString &reference)
{
    QList<StockMovement> rows;
    auto row = [&](qint64 productId, double quantity, double unitCost, const QVariant &notes) {
        StockMovement movement;
        movement.branchId = branchId;
        movement.productId = productId;
        // Callers pass the quantity sold as a positive number and the movement stores it negated:
        // selling 3 is written as -3.
        movement.quantity = -quantity;
        movement.unitCost = unitCost;
        movement.sourceType = StockSourceType::Sale;
        movement.sourceId = saleId;
        movement.reference = reference;
        movement.notes = notes;
        rows.append(movement);
    };
    // Costed lines are matched to cart lines by position. This holds because complete() builds the
    // costing input from the same lines in the same order, without skipping one.
    for (int i = 0; i < cart.lines().size() && i < costed.lines.size(); ++i) {
        const CartLine &line = cart.lines()[i];
        const CostedLine &entry = costed.lines[i];
        // A combo with costed components writes movements for those components only, never for
        // itself. Their note points back to the combo: product 42 gives "combo:42".
        if (line.isCombo() && entry.components) {
            const QString notes = QStringLiteral("combo:") + QString::number(line.productId);
            for (const CostComponent &component : *entry.components)
                if (component.allowStock)
                    row(component.productId, component.quantity, component.baseUnitCost, notes);
        } else if (line.allowStock) {
            // The quantity is in base units, to go with the base unit cost beside it. A combo
            // whose costing holds no components also comes here if its line keeps stock.
            row(line.productId, Cart::roundQuantity(line.baseQuantity()), entry.baseUnitCost, QVariant());
        }
    }
    return rows;
}

// Writes one contract, with its payment rows, for each line that has a plan. It must run after the
// sale's items are inserted, because each contract stores the id of its item.
void writeInstallmentContracts(const Cart &cart, const QVariant &saleId, const QDate &invoiceDate,
                               const std::function<double(double)> &round)
{
    bool anyPlan = false;
    QVariantList planIds;
    for (const CartLine &line : cart.lines())
        if (line.installmentPlan) {
            anyPlan = true;
            if (!orNull(line.installmentPlan->id).isNull())
                planIds.append(line.installmentPlan->id);
        }
    if (!anyPlan)
        return;
    const QString now = Clock::current().now().toString(kStamp);
    // Ordering by id brings the items back in the order they were inserted, which is cart order,
    // so item i belongs to line i. Another order would tie contracts to the wrong items.
    const SqlRows items = QueryBuilder::table("sale_items").where("sale_id", saleId).orderByAsc("id").get();
    // Holds the chosen plans that still exist. A plan deleted since it was put on the line still
    // gets its contract from the line's snapshot, but with a null plan_id, so the contract never
    // refers to a missing plan.
    QSet<qint64> existingPlans;
    if (!planIds.isEmpty())
        for (const SqlRow &plan : QueryBuilder::table("installment_plans").select("id").whereIn("id", planIds).get())
            existingPlans.insert(plan.toInt("id"));

    for (int i = 0; i < cart.lines().size() && i < items.size(); ++i) {
        const CartLine &line = cart.lines()[i];
        if (!line.installmentPlan)
            continue;
        // The schedule is worked out from the line's goods total and starts on the invoice date,
        // which may differ from today when the cashier is allowed to edit it.
        const installment::Schedule schedule =
            installment::installmentSchedule(*line.installmentPlan, line.goodsTotal(), invoiceDate, round);
        const qint64 planId = line.installmentPlan->id.toLongLong();
        const installment::Amounts &a = schedule.amounts;
        const qint64 contractId = QueryBuilder::table("installment_contracts")
                                      .insert({{"sale_id", saleId},
                                               {"sale_item_id", items[i].value("id")},
                                               {"product_id", line.productId},
                                               {"plan_id", existingPlans.contains(planId) ? QVariant(planId) : QVariant()},
                                               {"plan_name", schedule.planName},
                                               {"notes", orNull(schedule.notes)},
                                               {"base_amount", a.baseAmount},
                                               {"down_payment_percent", a.downPaymentPercent},
                                               {"down_payment", a.downPayment},
                                               {"financed_amount", a.financedAmount},
                                               {"interest_percent", a.interestPercent},
                                               {"interest_amount", a.interestAmount},
                                               {"total", a.total},
                                               {"created_at", now},
                                               {"updated_at", now}})
                                      .lastInsertId;
        QList<SqlRecord> rows;
        // The stored sort is one below the schedule's index, so index 1 is saved as 0.
        for (const installment::ScheduleItem &item : schedule.items)
            rows.append({{"contract_id", contractId},
                         {"sort", item.index - 1},
                         {"label", item.label},
                         {"share_percent", item.sharePercent},
                         {"amount", item.amount},
                         {"due_after_value", item.dueAfterValue},
                         {"due_after_type", item.dueAfterType},
                         {"due_date", orNull(item.dueDate)},
                         {"created_at", now}});
        if (!rows.isEmpty())
            QueryBuilder::table("installment_contract_items").pulckInsert(rows);
    }
}

// Searches the marketers handed over in the context and runs no query. An id that is not among
// them gives no record, and complete() then stores a commission of 0.
std::optional<SqlRow> marketerRecord(const CheckoutContext &context, const QVariant &marketerId)
{
    for (const SqlRow &marketer : context.marketers)
        if (marketer.value("id").toLongLong() == marketerId.toLongLong())
            return marketer;
    return std::nullopt;
}

} // namespace

CompletedSale SaleCheckout::complete(Cart &cart, const CheckoutContext &context)
{
    StoreRights::require(QStringLiteral("pos.use"));
    refuseUnsellableLines(cart);

    // One clock reading stamps the sale, its items, offers, partner rows and stock movements, so
    // they share the same time even if the writes take a while.
    const QDateTime nowTime = Clock::current().now();
    const QString now = nowTime.toString(kStamp);
    const double subtotal = cart.netSubtotal();
    const double tax = cart.tax();
    const double G = cart.totalDue();
    const double discount = cart.discountAmount() + cart.promotionDiscount();
    const PosHeader &pos = cart.pos();
    const QVariant customerId = orNull(pos.customerId);
    // An edited date carries only the day, so the current time of day is added. Both branches then
    // have the same format, and the first ten characters can be cut out as the start of the
    // installment schedule.
    const QString invoiceDate = context.allowEditInvoiceDate && !pos.invoiceDate.isEmpty()
                                    ? pos.invoiceDate + QLatin1Char(' ') + nowTime.time().toString(QStringLiteral("HH:mm:ss"))
                                    : now;
    const QDate scheduleStart = QDate::fromString(invoiceDate.left(10), QStringLiteral("yyyy-MM-dd"));
    double paidInput = num::fromValue(pos.paidAmount, 0);
    // Without this an infinite input would be cut down to G below and count as full payment.
    if (!std::isfinite(paidInput))
        paidInput = 0;
    // The stored payment stays between 0 and the total. With G at 80, an input of 100 stores 80
    // and leaves D at 0, while an input of 30 leaves D at 50 as the unpaid part.
    const double P = std::max(0.0, std::min(paidInput, G));
    const QVariant method = orNull(pos.paymentMethod);
    const double D = G - P;
    // A context without a rounding function falls back to half-up rounding at two decimals.
    const std::function<double(double)> round = context.round ? context.round : [](double v) { return num::roundHalfUp(v, 2); };

    // One entry per cart line, in cart order; the unit costs and stock movements below are looked
    // up by that position.
    QList<CostLineInput> costInputs;
    for (const CartLine &line : cart.lines())
        costInputs.append({line.productId, line.productType, line.quantity, line.unitFactor});

    // An exception leaving this lambda undoes the writes as a whole, so no sale remains without
    // its items, stock movements or balance change.
    const auto written = QueryBuilder::transaction([&](QueuedConnection &) {
        const qint64 invoiceNumber = numbering::allocateNumber(QStringLiteral("invoice"));
        const QString reference = numbering::formatInvoiceNumber(invoiceNumber);

        // Costing comes before the sale row because the commissions stored in that row depend on
        // the profit, G - C.
        const CostedSale costed = FifoCosting::costSaleLines(costInputs, context.branchId);
        const double C = costed.total;

        double marketerCommission = 0;
        if (!orNull(pos.marketerId).isNull()) {
            const std::optional<SqlRow> marketer = marketerRecord(context, pos.marketerId);
            if (marketer) {
                // A fixed-amount commission does not depend on profit, so 0 is passed. For other
                // types the profit is the total less the cost: 120 due with a cost of 90 gives 30.
                const double profit = marketer->text("commission_type") == QLatin1String("amount") ? 0.0 : G - C;
                marketerCommission = commission::marketerCommission(marketer, profit);
            }
        }
        QVariant representativeId;
        double representativeCommission = 0;
        // The representative is the cashier, provided the feature is on and a representative
        // record is found for that id. Otherwise the sale keeps a null representative and a
        // commission of 0.
        if (context.allowRepresentatives && !context.cashierId.isNull())
            if (const std::optional<SqlRow> user = commission::findRepresentative(context.cashierId)) {
                representativeId = context.cashierId;
                representativeCommission = commission::representativeCommission(user, G - C);
            }

        // Checked before the sale row is written, against the balance as it would be afterwards:
        // 200 already owed plus 50 unpaid is tested as 250. A contact that is not found counts as
        // owing 0.
        if (!customerId.isNull() && balance::isDue(D)) {
            const std::optional<SqlRow> contact = balance::findContact(customerId);
            const double stored = contact ? contact->toDouble("balance") : 0.0;
            balance::assertCreditLimit(contact, stored + D);
        }

        const QVariant shiftId = context.shift ? context.shift->activeId() : QVariant();
        // Inserted ahead of its dependants because the generated id goes into their rows. It
        // stores P and not the raw input, so grand_total less paid_amount is the unpaid part, D.
        const qint64 saleId = QueryBuilder::table("sales")
                                  .insert({{"branch_id", context.branchId},
                                           {"invoice_number", invoiceNumber},
                                           {"customer_id", customerId},
                                           {"cashier_id", orNull(context.cashierId)},
                                           {"cashier_name", orNull(context.cashierName)},
                                           {"delivery_id", orNull(pos.deliveryId)},
                                           {"marketer_id", orNull(pos.marketerId)},
                                           {"marketer_commission", marketerCommission},
                                           {"paid_marketer_commission", 0},
                                           {"representative_id", representativeId},
                                           {"representative_commission", representativeCommission},
                                           {"paid_representative_commission", 0},
                                           {"latitude", context.location.latitude},
                                           {"longitude", context.location.longitude},
                                           {"location_accuracy", context.location.accuracy},
                                           {"location_source", context.location.source},
                                           {"table_id", orNull(pos.tableId)},
                                           {"shift_id", orNull(shiftId)},
                                           {"invoice_date", invoiceDate},
                                           {"status", QString(storedText(SaleStatus::Completed))},
                                           {"subtotal", subtotal},
                                           {"tax_total", tax},
                                           {"discount", discount},
                                           {"grand_total", G},
                                           {"paid_amount", P},
                                           {"payment_method", method},
                                           {"notes", orNull(pos.notes)},
                                           {"created_at", now},
                                           {"updated_at", now}})
                                  .lastInsertId;

        // Kept in cart order with no line left out, since writeInstallmentContracts() pairs the
        // stored items with the lines by position.
        QList<SqlRecord> items;
        for (int i = 0; i < cart.lines().size(); ++i) {
            // The item's discount joins the cashier's discount and the offer's in one figure. A
            // line without a costed entry gets a unit cost of 0, and one without modifiers stores
            // NULL instead of an empty JSON array.
            const CartLine &line = cart.lines()[i];
            items.append({{"sale_id", saleId},
                          {"product_id", line.productId},
                          {"product_unit_id", line.productUnitId > 0 ? QVariant(line.productUnitId) : QVariant()},
                          {"unit_factor", line.unitFactor},
                          {"unit_name", orNull(line.unitShortName)},
                          {"quantity", line.quantity},
                          {"unit_cost", i < costed.lines.size() ? costed.lines[i].unitCost : 0.0},
                          {"unit_price", line.unitPrice},
                          {"discount", line.discount + line.offerDiscount},
                          {"tax_rate_id", orNull(line.taxRateId)},
                          {"offer_id", line.offerId > 0 ? QVariant(line.offerId) : QVariant()},
                          {"line_total", cart.lineTotal(line)},
                          {"modifiers", line.modifiers.isEmpty()
                                            ? QVariant()
                                            : QVariant(QString::fromUtf8(QJsonDocument(CartModifier::toJson(line.modifiers))
                                                                             .toJson(QJsonDocument::Compact)))},
                          {"created_at", now}});
        }
        QueryBuilder::table("sale_items").pulckInsert(items);
        // Receives nothing but the sale id, so it runs once the sale and its items are in the
        // tables.
        productdays::addSale(saleId);

        writeInstallmentContracts(cart, saleId, scheduleStart, round);

        const QList<SqlRecord> offers = offerRows(cart, saleId, now);
        if (!offers.isEmpty())
            QueryBuilder::table("sale_offers").pulckInsert(offers);

        if (context.allowPartners) {
            // Partner shares start from the same profit, G - C, as the representative's
            // commission. With no rows to write, the insert is skipped.
            const QList<SqlRecord> partners = commission::salePartnerRows(commission::listActivePartners(), saleId, G - C, now);
            if (!partners.isEmpty())
                QueryBuilder::table("sale_partners").pulckInsert(partners);
        }

        stockledger::write(stockMovements(cart, costed, saleId, context.branchId, reference), now);

        // The shift gets the capped payment P, not the amount typed. A deferred sale has a null
        // method and passes an empty text.
        if (context.shift)
            context.shift->recordSale(G, P, method.toString());

        if (!orNull(pos.tableId).isNull()) {
            // The table is a convenience of the restaurant view: its failure must not cost the sale.
            try {
                // An exception that got past the catch below would leave the outer lambda and undo
                // the whole sale.
                QueryBuilder::transaction([&](QueuedConnection &) {
                    QueryBuilder::table("tables")
                        .where("id", pos.tableId)
                        .update({{"status", QString(storedText(TableStatus::Busy))}, {"updated_at", now}});
                });
            } catch (const std::exception &error) {
                qWarning() << "marking table busy failed" << error.what();
            }
        }

        // As for the credit limit: the residue of an unrounded total paid its rounded due is
        // nothing owed, and must not leave the customer a fraction of a cent in debt.
        if (!customerId.isNull() && balance::isDue(D))
            balance::adjustContactBalance(customerId, D);

        return std::pair<qint64, qint64>{saleId, invoiceNumber};
    });

    CompletedSale result;
    result.id = written.first;
    result.invoiceNumber = written.second;
    result.grandTotal = G;
    // Read back after the transaction has ended. If no row is found, the sale record stays unset,
    // but the id, invoice number and total are already filled in.
    const SqlRows joined = SaleRecords::findWithJoins(result.id);
    if (!joined.isEmpty())
        result.sale = joined.first();
    // Done last because the rows above are built from the cart's lines and header, and a failed
    // transaction must leave them in place for another try.
    cart.resetCart();
    return result;
}
