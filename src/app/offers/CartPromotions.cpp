/*
 * Works out what the offers take off a cart and which offers are nearly reached.
 * applyCartPromotions() first books the buy-and-get rewards on single lines, then computes
 * cart-level amounts from the products still free, and last cuts those amounts to what the cart
 * total leaves. The set `taken` runs through all steps: a product rewarded or bundled by one offer
 * is closed to later product offers, so the order of the offers decides which one gets it. The
 * hints are made at the end against the same set.
 */
#include "app/offers/CartPromotions.h"

#include "app/core/Numbers.h"
#include "app/offers/OfferKinds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace offers {

namespace {

// Units of equal price, kept as runs so that a line of many units costs no more than one.
struct UnitRun
{
    // In the runs made by cheapestRewards() this is the reward for one unit, not its selling
    // price.
    double price = 0;
    qint64 count = 0;
};
using Units = QList<UnitRun>;

double round2(double value)
{
    return num::roundHalfUp(value, 2);
}

qint64 wholeCount(double value)
{
    // Not-a-number, infinite, zero and negative quantities all count as no units.
    if (!std::isfinite(value) || value <= 0)
        return 0;
    // Part units are dropped, so 2.7 counts as 2. The upper limit, about 2.2 trillion, keeps the
    // conversion within qint64 and leaves room for adding lines up.
    return qint64(std::min(std::floor(value), double(std::numeric_limits<qint32>::max()) * 1024));
}

qint64 wholeCount(const QVariant &value)
{
    // An unreadable value becomes not-a-number and so 0 units, which the offers treat as not set.
    return wholeCount(num::fromValue(value, std::numeric_limits<double>::quiet_NaN()));
}

double number(const QVariant &value)
{
    const double n = num::fromValue(value, 0.0);
    // An infinite or undefined amount would spread through every later sum, so it counts as 0.
    return std::isfinite(n) ? n : 0.0;
}

bool isKind(const CartOffer &offer, const char *name)
{
    return normalizeOfferType(offer.offerType) == QLatin1String(name);
}

// The cart as the engine sees it: base lines only take part.
class CartView
{
public:
    explicit CartView(const QList<CartLineInput> &lines) : m_lines(lines) {}

    const QList<CartLineInput> &lines() const { return m_lines; }

    // Indexes of the base lines of `product`, in cart order.
    QList<int> baseLinesOf(qint64 product) const
    {
        QList<int> indexes;
        for (int i = 0; i < m_lines.size(); ++i) {
            if (m_lines.at(i).isBaseLine() && m_lines.at(i).productId == product)
                indexes << i;
        }
        return indexes;
    }
    bool hasBaseLine(qint64 product) const { return !baseLinesOf(product).isEmpty(); }

    // Whole units of the base lines of `product`, skipping taken products when asked.
    qint64 count(qint64 product) const
    {
        qint64 total = 0;
        // Each line is cut to whole units by itself: two lines of 1.5 give 2 units, not 3.
        for (int i : baseLinesOf(product))
            total += wholeCount(m_lines.at(i).quantity);
        return total;
    }

    // Units of the base lines whose product is in `products`, ascending by price.
    Units units(const QList<qint64> &products) const
    {
        Units runs;
        for (const CartLineInput &line : m_lines) {
            if (!line.isBaseLine() || !products.contains(line.productId))
                continue;
            const qint64 count = wholeCount(line.quantity);
            // Lines below one whole unit make no run, so an empty result means that there is
            // nothing to count.
            if (count > 0)
                runs.append({line.unitPrice, count});
        }
        // Callers rely on this order: the cheapest units are rewarded first, and the first run
        // gives a product's lowest price.
        std::stable_sort(runs.begin(), runs.end(), [](const UnitRun &a, const UnitRun &b) { return a.price < b.price; });
        return runs;
    }

private:
    // A reference, not a copy, so the list must outlive the view.
    const QList<CartLineInput> &m_lines;
};

// What one unit at `price` gets off. At a price of 80, "percentage" with 25 gives 20 and
// "fixed_price" with 50 gives 30, the part above the fixed price. Any other type, the empty one
// included, gives the whole 80. The result is not negative for a price of 0 or more.
double unitReward(const CartOffer &offer, double price)
{
    if (offer.rewardType == QLatin1String("percentage"))
        return price * std::clamp(number(offer.rewardValue), 0.0, 100.0) / 100;
    if (offer.rewardType == QLatin1String("fixed_price"))
        return std::max(0.0, price - number(offer.rewardValue));
    return price;
}

// The rewards of the `count` cheapest units, ascending, as runs.
Units cheapestRewards(const CartOffer &offer, const Units &ascending, qint64 count)
{
    Units rewards;
    for (const UnitRun &run : ascending) {
        if (count <= 0)
            break;
        // With runs of 2 units at 5 and 3 at 8, a count of 4 takes both units at 5 and two of
        // those at 8.
        const qint64 take = std::min(count, run.count);
        rewards.append({unitReward(offer, run.price), take});
        count -= take;
    }
    return rewards;
}

// Books rewarded units on the base lines of one product in cart order. Each line takes whole
// rewards while they fit in its amount; the rest carries on, as units, to the next line, and
// the last line takes what still fits of the remainder. A single line thus gets the sum of
// the rewards rounded to cents, limited to its amount. Returns whether anything was booked.
bool bookRewards(const CartView &cart, const QList<int> &lines, Units rewards, const CartOffer &offer,
                 QList<LineDiscount> &out)
{
    bool booked = false;
    // `next` and the counts left in `rewards`, which is this call's own copy, carry the remainder
    // from one line to the next.
    int next = 0;
    for (int position = 0; position < lines.size() && next < rewards.size(); ++position) {
        const int index = lines.at(position);
        const double room = std::max(0.0, cart.lines().at(index).amount());
        const bool last = position == lines.size() - 1;
        double sum = 0;
        while (next < rewards.size()) {
            UnitRun &run = rewards[next];
            qint64 fit = run.count;
            // Rewards of 0 use no room, so the whole run is passed at once; this also avoids
            // dividing by zero below.
            if (run.price > 0) {
                const double left = room - sum;
                // The small addition makes up for binary fractions: 0.3 / 0.1 comes out just under
                // 3 and would otherwise lose a unit.
                fit = left <= 0 ? 0 : std::min(run.count, qint64(std::floor(left / run.price + 1e-9)));
            }
            sum += double(fit) * run.price;
            run.count -= fit;
            // Units are left because this line is full; `next` stays on the run for the following
            // line.
            if (run.count > 0)
                break;
            ++next;
        }
        // With 10 of room and three rewards of 4, two fit and make 8. Since one remains and no
        // line follows, the discount is the full 10.
        if (last && next < rewards.size())
            sum = room;
        double discount = round2(sum);
        // Rounding to cents can lift the sum just above the line's amount.
        if (discount > room)
            discount = room;
        if (discount > 0) {
            // `index` is the place in the whole cart, not in `lines`.
            out.append({index, offer.id, offer.name, discount});
            booked = true;
        }
    }
    return booked;
}

qint64 unitCount(const Units &units)
{
    qint64 total = 0;
    for (const UnitRun &run : units)
        total += run.count;
    return total;
}

void buyXGetY(const CartView &cart, const CartOffer &offer, QSet<qint64> &taken, QList<LineDiscount> &out)
{
    const qint64 b = wholeCount(offer.buyQuantity);
    const qint64 g = wholeCount(offer.getQuantity);
    // An offer without both quantities gives nothing; the check also keeps the division below from
    // dividing by zero.
    if (b == 0 || g == 0)
        return;
    for (qint64 product : offer.productIds) {
        if (taken.contains(product))
            continue;
        const QList<int> lines = cart.baseLinesOf(product);
        if (lines.isEmpty())
            continue;
        // Joins all base lines of the product, so units on separate lines complete a group
        // together.
        const Units units = cart.units({product});
        // Only full groups count: with buy 2 get 1, 7 units make 7 / 3 = 2 groups and so 2
        // rewarded units.
        const qint64 free = unitCount(units) / (b + g) * g;
        if (free == 0)
            continue;
        // The product is closed to later offers only when a discount was really booked.
        if (bookRewards(cart, lines, cheapestRewards(offer, units, free), offer, out))
            taken.insert(product);
    }
}

void buyProductGetProduct(const CartView &cart, const CartOffer &offer, QSet<qint64> &taken, QList<LineDiscount> &out)
{
    const qint64 b = wholeCount(offer.buyQuantity);
    const qint64 g = wholeCount(offer.getQuantity);
    const qint64 reward = offer.getProductId;
    if (b == 0 || g == 0 || reward <= 0 || taken.contains(reward))
        return;
    QList<qint64> buyProducts;
    for (qint64 product : offer.productIds) {
        // The reward product does not count towards its own purchase, nor does a product that
        // another offer has used.
        if (product != reward && !taken.contains(product))
            buyProducts << product;
    }
    // With buy 2 get 1, 5 bought units give 5 / 2 = 2 full purchases and 2 rewarded units. Units
    // of different buy products add up.
    const qint64 rewarded = unitCount(cart.units(buyProducts)) / b * g;
    const QList<int> rewardLines = cart.baseLinesOf(reward);
    if (rewarded == 0 || rewardLines.isEmpty())
        return;
    const Units units = cart.units({reward});
    // No more units are rewarded than the cart holds. Only the reward product becomes taken; the
    // bought ones stay open to later offers.
    if (bookRewards(cart, rewardLines, cheapestRewards(offer, units, std::min(rewarded, unitCount(units))), offer,
                    out))
        taken.insert(reward);
}

// Base lines whose product is not taken.
QList<CartLineInput> eligibleLines(const QList<CartLineInput> &lines, const QSet<qint64> &taken)
{
    QList<CartLineInput> eligible;
    for (const CartLineInput &line : lines) {
        if (line.isBaseLine() && !taken.contains(line.productId))
            eligible << line;
    }
    return eligible;
}

double bundleAmount(const QList<CartLineInput> &eligible, const CartOffer &offer, const QSet<qint64> &taken)
{
    if (offer.productIds.isEmpty())
        return 0;
    // One taken product rules out the whole bundle, since a set needs all of its products.
    for (qint64 product : offer.productIds) {
        if (taken.contains(product))
            return 0;
    }
    const CartView cart(eligible);
    // Starts at the highest value so that the first product sets it; the list is known not to be
    // empty here.
    qint64 sets = std::numeric_limits<qint64>::max();
    double setPrice = 0;
    for (qint64 product : offer.productIds) {
        const Units units = cart.units({product});
        if (units.isEmpty())
            return 0;
        sets = std::min(sets, unitCount(units));
        // Uses the product's lowest price for every set. With 3 units at 10, 2 units at 15 and a
        // bundle price of 20, there are 2 sets at 25 each, and the amount is 2 * 5 = 10.
        setPrice += units.first().price;
    }
    return double(sets) * std::max(0.0, setPrice - number(offer.bundlePrice));
}

double mixAndMatchAmount(const QList<CartLineInput> &eligible, const CartOffer &offer)
{
    const qint64 n = wholeCount(offer.buyQuantity);
    if (n == 0 || offer.productIds.isEmpty())
        return 0;
    Units units = CartView(eligible).units(offer.productIds);
    // Groups are filled from the top, so units left without a full group are the cheapest.
    std::reverse(units.begin(), units.end()); // the priciest first
    const double price = number(offer.bundlePrice);
    // Counting the groups beforehand also bounds the loop: while a group is due, at least `n`
    // units remain, so `run` stays within the list.
    qint64 groups = unitCount(units) / n;
    double amount = 0;
    int run = 0;
    qint64 used = 0; // units of `run` already grouped
    while (groups > 0) {
        const qint64 left = units.at(run).count - used;
        if (left >= n) { // whole groups inside one run are alike
            // With n = 3, a price of 25 and 7 units at 10, both groups are handled here at once: 2
            // * (30 - 25) = 10, and one unit is left over. Large quantities therefore need no step
            // for each group.
            const qint64 same = std::min(groups, left / n);
            amount += double(same) * std::max(0.0, double(n) * units.at(run).price - price);
            groups -= same;
            used += same * n;
            if (used == units.at(run).count) {
                ++run;
                used = 0;
            }
            continue;
        }
        // The current run cannot fill a group alone, so this group gathers units across runs. With
        // n = 3, a price of 25, 2 units at 10 and 2 at 8, it costs 20 + 8 = 28 and saves 3.
        double groupPrice = 0;
        qint64 need = n;
        while (need > 0) {
            const qint64 take = std::min(need, units.at(run).count - used);
            groupPrice += double(take) * units.at(run).price;
            need -= take;
            used += take;
            if (used == units.at(run).count) {
                ++run;
                used = 0;
            }
        }
        // A group that is already cheaper than the offer price adds nothing and does not reduce
        // what other groups save.
        amount += std::max(0.0, groupPrice - price);
        --groups;
    }
    return amount;
}

double spendOf(const QList<CartLineInput> &lines, const CartOffer &offer)
{
    double spend = 0;
    for (const CartLineInput &line : lines) {
        // An offer without products counts every line it is given. The kind of line is not checked
        // here, so callers pass base lines only.
        if (offer.productIds.isEmpty() || offer.productIds.contains(line.productId))
            spend += line.net();
    }
    return spend;
}

double spendAmount(const QList<CartLineInput> &eligible, const CartOffer &offer)
{
    const double spend = spendOf(eligible, offer);
    const double minimum = number(offer.minAmount);
    // A minimum of 0 or none sets no condition, and a spend exactly at the minimum qualifies.
    if (spend <= 0 || (minimum > 0 && spend < minimum))
        return 0;
    const double value = number(offer.value);
    // A spend of 200 at 10 percent gives 20, which a maximum discount of 15 then cuts to 15. Any
    // kind other than "percentage" is read as a fixed amount.
    double amount = offer.discountKind == QLatin1String("percentage") ? spend * std::clamp(value, 0.0, 100.0) / 100
                                                                       : value;
    const double cap = number(offer.maxDiscount);
    // A maximum that is not set reads as 0 and means no limit.
    if (cap > 0)
        amount = std::min(amount, cap);
    // A fixed 50 on a spend of 30 takes off only 30.
    return std::min(amount, spend);
}

bool allTaken(const CartOffer &offer, const QSet<qint64> &taken)
{
    // An offer without products applies to the whole cart, so it never counts as used up.
    if (offer.productIds.isEmpty())
        return false;
    for (qint64 product : offer.productIds) {
        if (!taken.contains(product))
            return false;
    }
    return true;
}

// The first base line in cart order whose product is one of `products`; 0 when none.
qint64 firstInCart(const QList<CartLineInput> &lines, const QList<qint64> &products)
{
    for (const CartLineInput &line : lines) {
        if (line.isBaseLine() && products.contains(line.productId))
            return line.productId;
    }
    return 0;
}

QString lineName(const QList<CartLineInput> &lines, qint64 product)
{
    for (const CartLineInput &line : lines) {
        if (line.isBaseLine() && line.productId == product)
            return line.productName;
    }
    return {};
}

} // namespace

QString normalizeCouponCode(const QString &code)
{
    // Applied to both the entered and the stored code, so " Save10 " matches "save10".
    return code.trimmed().toLower();
}

const CartOffer *findCouponOffer(const QList<CartOffer> &offers, const QString &code)
{
    const QString wanted = normalizeCouponCode(code);
    // Stops here so that an empty entry cannot match a coupon offer stored without a code.
    if (wanted.isEmpty())
        return nullptr;
    for (const CartOffer &offer : offers) {
        // The first match in list order wins. The returned pointer leads into `offers`, so it is
        // valid only while that list lives unchanged.
        if (isKind(offer, kind::Coupon) && normalizeCouponCode(offer.couponCode) == wanted)
            return &offer;
    }
    return nullptr;
}

CartPromotionResult applyCartPromotions(const QList<CartLineInput> &lines, const QList<CartOffer> &offers,
                                        const QString &couponCode, const QSet<qint64> &excludedProducts)
{
    CartPromotionResult result;
    // Excluded products count as taken from the start, so no product offer rewards them and the
    // amounts below leave their lines out.
    QSet<qint64> taken = excludedProducts;
    if (lines.isEmpty() || offers.isEmpty()) {
        result.hints = cartPromotionHints(lines, offers, taken);
        return result;
    }
    const CartView cart(lines);

    // This pass must finish first: it fills `taken`, on which the amounts of the second pass
    // depend.
    for (const CartOffer &offer : offers) {
        if (isKind(offer, kind::BuyXGetY))
            buyXGetY(cart, offer, taken, result.lineDiscounts);
        else if (isKind(offer, kind::BuyProductGetProduct))
            buyProductGetProduct(cart, offer, taken, result.lineDiscounts);
    }

    const QString coupon = normalizeCouponCode(couponCode);
    for (const CartOffer &offer : offers) {
        // Built anew for each offer, because the one before may have taken products.
        const QList<CartLineInput> eligible = eligibleLines(lines, taken);
        double amount = 0;
        bool takesProducts = false;
        if (isKind(offer, kind::BundlePrice)) {
            amount = bundleAmount(eligible, offer, taken);
            takesProducts = true;
        } else if (isKind(offer, kind::MixAndMatch)) {
            amount = mixAndMatchAmount(eligible, offer);
            takesProducts = true;
        } else if (isKind(offer, kind::SpendXGetDiscount)) {
            amount = spendAmount(eligible, offer);
        } else if (isKind(offer, kind::Coupon)) {
            // Coupon offers count only for the code entered; without one they are all passed over.
            if (coupon.isEmpty() || normalizeCouponCode(offer.couponCode) != coupon)
                continue;
            amount = spendAmount(eligible, offer);
        } else {
            continue;
        }
        // Only bundle and mix offers close their products. Spend and coupon offers leave them
        // open, so several of these can apply to the same lines.
        if (takesProducts && amount > 0) {
            for (qint64 product : offer.productIds)
                taken.insert(product);
        }
        amount = round2(amount);
        if (amount > 0)
            result.appliedPromotions.append({offer.id, offer.offerType, offer.name, amount});
    }

    double total = 0;
    for (const CartLineInput &line : lines)
        total += line.amount();
    total = round2(total);
    // Line discounts use up the total first. With a total of 100 and 30 on the lines, promotions
    // of 50 and 40 become 50 and 20, in list order.
    double used = 0;
    for (const LineDiscount &discount : result.lineDiscounts)
        used += discount.discount;
    QList<AppliedPromotion> capped;
    for (AppliedPromotion promotion : result.appliedPromotions) {
        const double room = std::max(0.0, total - used);
        if (promotion.discount > room)
            promotion.discount = round2(room);
        used += promotion.discount;
        // A promotion for which nothing was left is dropped from the result.
        if (promotion.discount > 0)
            capped.append(promotion);
    }
    result.appliedPromotions = capped;
    result.hints = cartPromotionHints(lines, offers, taken);
    return result;
}

QList<CartHint> cartPromotionHints(const QList<CartLineInput> &lines, const QList<CartOffer> &offers,
                                   const QSet<qint64> &taken)
{
    // Each hint carries a kind, a product to attach it to and the values for its text. Coupon
    // offers match no branch below, so they give no hint.
    QList<CartHint> hints;
    const CartView cart(lines);
    for (const CartOffer &offer : offers) {
        if (allTaken(offer, taken))
            continue;
        if (isKind(offer, kind::BuyXGetY)) {
            const qint64 b = wholeCount(offer.buyQuantity);
            const qint64 g = wholeCount(offer.getQuantity);
            if (b < 1 || g < 1)
                continue;
            for (qint64 product : offer.productIds) {
                if (taken.contains(product))
                    continue;
                const qint64 c = cart.count(product);
                if (c < 1)
                    continue;
                // With buy 2 get 1, 4 units leave a remainder of 1, so 2 more complete the next
                // group. At 3 units the remainder is 0 and the result is the full group size,
                // which is skipped as nothing is started.
                const qint64 need = (b + g) - c % (b + g);
                if (need >= b + g)
                    continue;
                QString name = offer.productName(product);
                // Falls back to the name on the cart line when the offer has none for this
                // product.
                if (name.isEmpty())
                    name = lineName(lines, product);
                hints.append({offer.id, QStringLiteral("buy_x_get_y"), product,
                              {{"product_name", name}, {"need", need}, {"get", g}}});
            }
        } else if (isKind(offer, kind::BuyProductGetProduct)) {
            const qint64 b = wholeCount(offer.buyQuantity);
            const qint64 g = wholeCount(offer.getQuantity);
            const qint64 reward = offer.getProductId;
            if (b < 1 || g < 1 || reward <= 0)
                continue;
            QList<qint64> buyProducts;
            qint64 y = 0;
            for (qint64 product : offer.productIds) {
                if (product == reward)
                    continue;
                buyProducts << product;
                y += cart.count(product);
            }
            if (y < 1)
                continue;
            const qint64 first = firstInCart(lines, buyProducts);
            const QString rewardName = offer.rewardProduct ? offer.rewardProduct->name : QString();
            // Enough is bought but the reward is not in the cart, so the hint asks to add it
            // rather than to buy more.
            if (y >= b && !cart.hasBaseLine(reward)) {
                hints.append({offer.id, QStringLiteral("buy_product_get_product_add"), first,
                              {{"reward_name", rewardName}, {"get", g}}});
            } else if (y % b != 0) {
                QString buyName;
                // The first buy product with a name stands for them all in the text.
                for (const OfferProduct &product : offer.products) {
                    if (product.id != reward && !product.name.isEmpty()) {
                        buyName = product.name;
                        break;
                    }
                }
                // With 3 to buy and 4 in the cart, 4 % 3 leaves 1, so 2 more are needed.
                hints.append({offer.id, QStringLiteral("buy_product_get_product"), first,
                              {{"buy_name", buyName}, {"need", b - y % b}, {"reward_name", rewardName}, {"get", g}}});
            }
        } else if (isKind(offer, kind::BundlePrice)) {
            QStringList missing;
            bool someInCart = false;
            for (const OfferProduct &product : offer.products) {
                if (cart.hasBaseLine(product.id))
                    someInCart = true;
                else if (!product.name.isEmpty())
                    missing << product.name;
            }
            // Hints only at a bundle that is begun and has a named product missing.
            if (!someInCart || missing.isEmpty())
                continue;
            hints.append({offer.id, QStringLiteral("bundle"), firstInCart(lines, offer.productIds),
                          {{"missing", missing}, {"price", number(offer.bundlePrice)}}});
        } else if (isKind(offer, kind::MixAndMatch)) {
            const qint64 n = wholeCount(offer.buyQuantity);
            if (n < 1)
                continue;
            qint64 c = 0;
            for (qint64 product : offer.productIds)
                c += cart.count(product);
            // A cart with only full groups gets no hint; with n = 3 and 4 units, 2 more are
            // needed.
            if (c < 1 || c % n == 0)
                continue;
            hints.append({offer.id, QStringLiteral("mix"), firstInCart(lines, offer.productIds),
                          {{"need", n - c % n}, {"price", number(offer.bundlePrice)}}});
        } else if (isKind(offer, kind::SpendXGetDiscount)) {
            // spendOf() does not look at the kind of line, so the base lines are picked out here.
            QList<CartLineInput> base;
            for (const CartLineInput &line : lines) {
                if (line.isBaseLine())
                    base << line;
            }
            const double spend = spendOf(base, offer);
            const double minimum = number(offer.minAmount);
            // Shown only below a set minimum: at 100 with 80 spent, 20 remains. The product is 0
            // because the hint concerns the spend, not one line.
            if (spend > 0 && minimum > 0 && spend < minimum)
                hints.append({offer.id, QStringLiteral("spend"), 0,
                              {{"remaining", round2(minimum - spend)},
                               {"percent", offer.discountKind == QLatin1String("percentage")},
                               {"value", number(offer.value)}}});
        }
    }
    return hints;
}

} // namespace offers
