/*
 * Runs one query for a product's modifiers and one for its installment plans. Both match rows
 * linked to the product or its parent through ownerIds(), keep the active ones and sort them by
 * name. Each plan row then needs a further load for its payments. The two methods share no state,
 * so they can be called in either order.
 */
#include "app/pos/LineOptions.h"

#include "app/data/QueryBuilder.h"
#include "app/operations/InstallmentPlanStore.h"

namespace {

// A null, zero or negative parent adds nothing: product 12 with parent 5 gives {12, 5}, with
// parent 0 just {12}. The list is never empty, so whereIn() has at least one id to match.
QVariantList ownerIds(qint64 productId, const QVariant &parentId)
{
    QVariantList ids{productId};
    if (!parentId.isNull() && parentId.toLongLong() > 0)
        ids.append(parentId.toLongLong());
    return ids;
}

} // namespace

QList<CartModifier> LineOptions::modifiers(qint64 productId, const QVariant &parentId)
{
    // DISTINCT matters because a modifier linked to both the variant and its parent joins twice
    // and would otherwise be offered twice. The plan query below needs it for the same reason.
    const SqlRows rows = QueryBuilder::table(QStringLiteral("modifiers as m"))
                             .join(QStringLiteral("product_modifiers as pm"), QStringLiteral("pm.modifier_id"), QStringLiteral("="),
                                   QStringLiteral("m.id"))
                             .select(QStringLiteral("DISTINCT m.id AS id"), QStringLiteral("m.name AS name"),
                                     QStringLiteral("m.price AS price"))
                             .whereIn(QStringLiteral("pm.product_id"), ownerIds(productId, parentId))
                             .where(QStringLiteral("m.is_active"), 1)
                             .orderByAsc(QStringLiteral("m.name"))
                             .get();
    QList<CartModifier> list;
    for (const SqlRow &row : rows)
        list.append({row.value("id"), row.text("name"), row.toDouble("price")});
    return list;
}

QList<installment::PlanSnapshot> LineOptions::installmentPlans(qint64 productId, const QVariant &parentId)
{
    const SqlRows rows = QueryBuilder::table(QStringLiteral("installment_plans as ip"))
                             .join(QStringLiteral("installment_plan_products as ipp"), QStringLiteral("ipp.plan_id"),
                                   QStringLiteral("="), QStringLiteral("ip.id"))
                             .select(QStringLiteral("DISTINCT ip.id AS id"), QStringLiteral("ip.name AS name"),
                                     QStringLiteral("ip.notes AS notes"), QStringLiteral("ip.down_payment_percent AS down_payment_percent"),
                                     QStringLiteral("ip.interest_percent AS interest_percent"))
                             .whereIn(QStringLiteral("ipp.product_id"), ownerIds(productId, parentId))
                             .where(QStringLiteral("ip.is_active"), 1)
                             .orderByAsc(QStringLiteral("ip.name"))
                             .get();
    QList<installment::PlanSnapshot> plans;
    for (const SqlRow &row : rows) {
        installment::PlanSnapshot plan;
        plan.id = row.value("id");
        plan.name = row.text("name");
        plan.notes = row.text("notes");
        plan.downPaymentPercent = row.toDouble("down_payment_percent");
        plan.interestPercent = row.toDouble("interest_percent");
        // The joined row holds only the plan's own columns, so the payments are fetched by plan
        // id, one load per plan.
        plan.items = InstallmentPlanStore::loadPayments(plan.id);
        if (!plan.items.isEmpty())
            plans.append(plan);
    }
    return plans;
}
