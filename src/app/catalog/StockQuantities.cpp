/*
 * Builds the SQL text that turns stock movements into stock on hand, stock value, unit cost and
 * branch availability, and works out combo sets from figures already read. Small helpers form the
 * signed sums over the ledger, and the larger expressions choose between them by product type. The
 * text refers to the product alias of the statement it is placed in, so that alias must exist
 * there. Aliases are checked as identifiers before use, and branch ids are written in as numbers,
 * so the fragments carry no bound values.
 */
#include "app/catalog/StockQuantities.h"

#include "app/catalog/StockBranch.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SqlNames.h"

#include <cmath>
#include <optional>

QString StockQuantities::checkedAlias(const QString &alias)
{
    sqlnames::requireIdentifier(alias);
    return alias;
}

QString StockQuantities::named(const QString &expression, const QString &as)
{
    // Without a name the bare expression is returned, which can also stand inside a condition or a
    // larger expression.
    if (as.isEmpty())
        return expression;
    sqlnames::requireIdentifier(as);
    return expression + QStringLiteral(" AS ") + as;
}

QString StockQuantities::signedQuantity(const QString &movementAlias)
{
    const QString a = checkedAlias(movementAlias);
    // Stored quantities carry no sign, so the type supplies it: 5 in and 2 out sum to 3. Any type
    // other than 'in' subtracts.
    return QStringLiteral("CASE WHEN %1.type = 'in' THEN %1.quantity ELSE -%1.quantity END").arg(a);
}

QString StockQuantities::stockBranchCondition(const QVariant &branch, const QString &movementAlias)
{
    const std::optional<qint64> id = StockBranch::stockBranchId(branch);
    if (!id)
        return {};
    // Begins with AND, so it can only follow a condition that is already there; `stockBranchWhere`
    // serves statements that have none.
    return QStringLiteral(" AND %1.branch_id = %2").arg(checkedAlias(movementAlias)).arg(*id);
}

QString StockQuantities::stockBranchWhere(const QVariant &branch)
{
    const std::optional<qint64> id = StockBranch::stockBranchId(branch);
    if (!id)
        return {};
    return QStringLiteral(" WHERE branch_id = %1").arg(*id);
}

// S or SV over one product's rows in the branch; 0 when it has none.
QString StockQuantities::ownSum(const QVariant &branch, const QString &productKey, bool value)
{
    // For the value, each row counts at its own stored cost: 10 in at 4 and 3 out at 4 leave 28.
    const QString term = value ? QStringLiteral("(%1) * COALESCE(sm.unit_cost, 0)").arg(signedQuantity("sm"))
                               : signedQuantity("sm");
    // `productKey` is SQL text, usually a column of the outer statement, and is not checked here.
    // Passing all three texts to one `arg` call keeps a percent marker inside one of them from
    // being filled by the next.
    return QStringLiteral("COALESCE((SELECT SUM(%1) FROM stock_movements sm WHERE sm.product_id = %2%3), 0)")
        .arg(term, productKey, stockBranchCondition(branch, "sm"));
}

// S or SV over the rows of every variant of a parent; the parent's own rows do not count.
QString StockQuantities::variantSum(const QVariant &branch, const QString &parentKey, bool value)
{
    const QString term = value ? QStringLiteral("(%1) * COALESCE(sm.unit_cost, 0)").arg(signedQuantity("sm"))
                               : signedQuantity("sm");
    // The variants as an IN list: written as a join, SQLite walks every movement of the
    // branch and looks each product up, instead of the few variants' own movements.
    return QStringLiteral("COALESCE((SELECT SUM(%1) FROM stock_movements sm WHERE sm.product_id IN (SELECT sv_p.id FROM "
                          "products sv_p WHERE sv_p.parent_id = %3)%2), 0)")
        .arg(term, stockBranchCondition(branch, "sm"), parentKey);
}

QString StockQuantities::stockQuantitySql(const QVariant &branch, const StockSqlOptions &options)
{
    // The alias must differ from those used inside the subqueries (`sm`, `ci`, `sq_c`, `sv_p`);
    // otherwise a reference to the outer product would bind to the inner table.
    const QString p = checkedAlias(options.alias);
    // CAST ... AS INTEGER cuts toward zero, so a component at -1 of 2 per set gives 0 sets
    // and -3 gives -1; items of quantity 0 divide into NULL, which MIN leaves out. A
    // component that keeps no stock has an empty ledger and never limits the sets, as
    // checkout moves no stock for it. A server's CAST rounds to the nearest: TRUNCATE cuts there.
    const QString cut = dbDialect() == SqlDialect::Mysql ? QStringLiteral("TRUNCATE(%1 / NULLIF(ci.quantity, 0), 0)")
                                                         : QStringLiteral("CAST(%1 / NULLIF(ci.quantity, 0) AS INTEGER)");
    // The scarcest component decides: 7 in stock at 2 per set gives 3 sets, 10 at 5 per set gives
    // 2, so the combo has 2. With no component left to count, MIN is NULL and the result is 0.
    const QString combo =
        QStringLiteral("COALESCE((SELECT MIN(%1) FROM product_combo_items ci "
                       "JOIN products sq_c ON sq_c.id = ci.component_product_id WHERE ci.combo_product_id = %2.id "
                       "AND sq_c.allow_stock = 1), 0)")
            .arg(cut.arg(ownSum(branch, QStringLiteral("ci.component_product_id"), false)), p);
    const QString expression = QStringLiteral("(CASE %1.product_type WHEN 'variation' THEN %2 WHEN 'combo' THEN %3 "
                                              "ELSE %4 END)")
                                   .arg(p, variantSum(branch, p + QStringLiteral(".id"), false), combo,
                                        ownSum(branch, p + QStringLiteral(".id"), false));
    return named(expression, options.as);
}

QString StockQuantities::stockValueSql(const QVariant &branch, const StockSqlOptions &options)
{
    const QString p = checkedAlias(options.alias);
    // A combo is worth 0 here because its components' own ledger rows already carry the value;
    // counting it again would double a total over all products.
    const QString expression =
        QStringLiteral("(CASE %1.product_type WHEN 'variation' THEN %2 WHEN 'combo' THEN 0 ELSE %3 END)")
            .arg(p, variantSum(branch, p + QStringLiteral(".id"), true), ownSum(branch, p + QStringLiteral(".id"), true));
    return named(expression, options.as);
}

QString StockQuantities::unitCostSql(const QVariant &branch, const StockSqlOptions &options)
{
    const QString p = checkedAlias(options.alias);
    // The average cost of a component counts only while both its quantity and its value in
    // the branch are above 0; otherwise its cost price stands in.
    const QString s = ownSum(branch, QStringLiteral("ci.component_product_id"), false);
    const QString sv = ownSum(branch, QStringLiteral("ci.component_product_id"), true);
    // The CASE has no ELSE, so it gives NULL when either sum is not above 0, and the COALESCE
    // below then takes the cost price. A quantity of 10 worth 45 gives 4.5.
    const QString average = QStringLiteral("(CASE WHEN %1 > 0 AND %2 > 0 THEN %2 / %1 END)").arg(s, sv);
    // Two of a component at 4.5 and one at 3 make 12. Components that keep no stock count too,
    // unlike in the number of sets.
    const QString combo = QStringLiteral("COALESCE((SELECT SUM(ci.quantity * COALESCE(%1, uc_c.cost_price, 0)) FROM "
                                         "product_combo_items ci JOIN products uc_c ON uc_c.id = "
                                         "ci.component_product_id WHERE ci.combo_product_id = %2.id), 0)")
                              .arg(average, p);
    const QString expression = QStringLiteral("(CASE WHEN %1.product_type = 'combo' THEN %2 ELSE COALESCE(%1.cost_price, "
                                              "0) END)")
                                   .arg(p, combo);
    return named(expression, options.as);
}

QString StockQuantities::stockQuantityColumn(const QVariant &branch, const StockSqlOptions &options)
{
    // The product type is not looked at: a parent or a combo gets the sum of its own rows only,
    // not the figure `stockQuantitySql` works out.
    const QString p = checkedAlias(options.alias);
    const QString as = options.as.isEmpty() ? QStringLiteral("stock_quantity") : options.as;
    return named(ownSum(branch, p + QStringLiteral(".id"), false), as);
}

QString StockQuantities::stockByProductSql(const QVariant &branch)
{
    // Products without movements in the branch have no row here, so an outer join to this reads
    // NULL for them, not 0.
    return QStringLiteral("(SELECT product_id, SUM(CASE WHEN type = 'in' THEN quantity ELSE -quantity END) AS qty FROM "
                          "stock_movements%1 GROUP BY product_id)")
        .arg(stockBranchWhere(branch));
}

QString StockQuantities::stockByParentSql(const QVariant &branch)
{
    // Variants holding 4 and 6 give their parent one row of 10. Movements of products without a
    // parent are left out, a parent's own among them.
    return QStringLiteral("(SELECT sp_v.parent_id AS parent_id, SUM(%1) AS qty FROM stock_movements sm JOIN products "
                          "sp_v ON sp_v.id = sm.product_id WHERE sp_v.parent_id IS NOT NULL%2 GROUP BY sp_v.parent_id)")
        .arg(signedQuantity("sm"), stockBranchCondition(branch, "sm"));
}

QString StockQuantities::availableInBranch(qint64 branchId, const QString &keyExpression)
{
    // A product with no rows in `product_branches` is available everywhere; one listed only for
    // branch 1 is not available in branch 2. The key is filled in before the branch id, so it must
    // hold no percent marker of its own.
    return QStringLiteral("(EXISTS (SELECT 1 FROM product_branches pb_in WHERE pb_in.product_id = %1 AND "
                          "pb_in.branch_id = %2) OR NOT EXISTS (SELECT 1 FROM product_branches pb_any WHERE "
                          "pb_any.product_id = %1))")
        .arg(keyExpression)
        .arg(branchId);
}

QString StockQuantities::productBranchCondition(const QVariant &branch, const QString &productAlias)
{
    const std::optional<qint64> id = StockBranch::productBranchId(branch);
    if (!id)
        return {};
    const QString p = checkedAlias(productAlias);
    // A variant follows its parent's branch rows; rows stored under the variant's own id are not
    // consulted.
    return QStringLiteral(" AND ") + availableInBranch(*id, QStringLiteral("COALESCE(%1.parent_id, %1.id)").arg(p));
}

double StockQuantities::comboSets(const QList<ComboComponentStock> &components)
{
    // Stays empty until a component counts, so a real result of 0 or below is not mistaken for
    // having none.
    std::optional<double> least;
    for (const ComboComponentStock &component : components) {
        const double perSet = component.perSet;
        // Leaves out what the SQL form leaves out, components without stock keeping and those with
        // 0 per set, and also figures that are not finite, which would spoil the comparison.
        if (!component.keepsStock || perSet == 0 || !std::isfinite(perSet) || !std::isfinite(component.stock))
            continue;
        const double sets = std::trunc(component.stock / perSet) + 0.0; // -0 reads as 0
        if (!least || sets < *least)
            least = sets;
    }
    return least.value_or(0);
}

QueryBuilder &StockQuantities::joinBranchProducts(QueryBuilder &query, const BranchProductsJoin &options)
{
    // Without a branch filter the query comes back unchanged, so `pbr` exists only when a branch
    // applies.
    const std::optional<qint64> id = StockBranch::productBranchId(options.branchId);
    if (!id)
        return query;
    const QString p = checkedAlias(options.alias);
    QString column = options.column;
    if (column.isEmpty())
        column = QStringLiteral("COALESCE(%1.parent_id, %1.id)").arg(p);
    else
        sqlnames::requireColumn(column);
    // Holds each available product id once, since EXISTS tests the branch rows without joining
    // them; the join therefore cannot repeat a row of the query.
    const SqlStatement available{QStringLiteral("(SELECT pbr_p.id AS product_id FROM products pbr_p WHERE %1) pbr")
                                     .arg(availableInBranch(*id, QStringLiteral("pbr_p.id"))),
                                 {}};
    return query.joinSub(available, QStringLiteral("pbr.product_id"), QStringLiteral("="), column);
}
