#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

class QueryBuilder;

// Options of joinBranchProducts: the products alias, the branch argument, and the key
// column the available products are matched on (default COALESCE(alias.parent_id, alias.id),
// so a variant is judged by its parent).
struct BranchProductsJoin
{
    QString alias = QStringLiteral("p");
    QVariant branchId;
    QString column;
};

// Options of the per-product stock expressions: the products alias they read, and the
// output column name (AS) when one is wanted.
struct StockSqlOptions
{
    QString alias = QStringLiteral("p");
    QString as;
};

// One component of a combo as comboSets reads it: its stock, its base units per set and
// whether it keeps stock at all.
struct ComboComponentStock
{
    double stock = 0;
    double perSet = 0;
    bool keepsStock = true;
};

// SQL pieces that compute stock from the ledger `stock_movements`: on-hand quantity, stock
// value and unit cost by product kind, the per-product and per-parent derived tables, and
// the availability of products in a branch. They run nothing themselves; callers embed them
// in their statements.
//
// The first argument of each is the branch (see StockBranch): the resolved id is written
// into the text as an integer literal, and aliases and names are checked identifiers, so no
// outside text ever reaches the SQL and the pieces need no bound values.
class StockQuantities
{
public:
    // "" for all branches, else " AND <alias>.branch_id = <id>".
    static QString stockBranchCondition(const QVariant &branch, const QString &movementAlias = QStringLiteral("sm"));
    // "" for all branches, else " WHERE branch_id = <id>", for derived tables over the ledger.
    static QString stockBranchWhere(const QVariant &branch);

    // On-hand quantity: a variation parent sums its variants, a combo counts the whole sets
    // its components allow (cut toward zero), any other kind sums its own rows.
    static QString stockQuantitySql(const QVariant &branch, const StockSqlOptions &options = {});
    // Stock value at the movements' unit costs; 0 for combos.
    static QString stockValueSql(const QVariant &branch, const StockSqlOptions &options = {});
    // A combo: its components' average costs in the branch (else their cost price) times their
    // quantities; any other kind: its cost price.
    static QString unitCostSql(const QVariant &branch, const StockSqlOptions &options = {});
    // The product's own on-hand quantity whatever its kind, always named (default
    // stock_quantity).
    static QString stockQuantityColumn(const QVariant &branch, const StockSqlOptions &options = {});

    // "(SELECT product_id, qty ...)": on-hand quantity per product; the caller names it.
    static QString stockByProductSql(const QVariant &branch);
    // "(SELECT parent_id, qty ...)": on-hand quantity summed over each parent's variants.
    static QString stockByParentSql(const QVariant &branch);

    // "" without a filter, else " AND (...)": the product (a variant by its parent) has a
    // product_branches row for the branch or none at all.
    static QString productBranchCondition(const QVariant &branch, const QString &productAlias = QStringLiteral("p"));
    // The query inner-joined to the derived table `pbr` (product_id of every product sold in
    // the branch); the query unchanged when there is no filter.
    static QueryBuilder &joinBranchProducts(QueryBuilder &query, const BranchProductsJoin &options = {});
    // The availability test for a given key expression (the body of productBranchCondition).
    static QString availableInBranch(qint64 branchId, const QString &keyExpression);

    // Whole sets of a combo from its components' stock and quantities per set, by the rule of
    // stockQuantitySql: the smallest stock / quantity cut toward zero over the components
    // that keep stock; items of quantity 0 are ignored; none left gives 0. For callers that
    // hold the per-product stock already.
    static double comboSets(const QList<ComboComponentStock> &components);

    // The signed quantity of one ledger row of the given alias: plus for "in", minus otherwise.
    static QString signedQuantity(const QString &movementAlias);

private:
    static QString ownSum(const QVariant &branch, const QString &productKey, bool value);
    static QString variantSum(const QVariant &branch, const QString &parentKey, bool value);
    static QString named(const QString &expression, const QString &as);
    static QString checkedAlias(const QString &alias);
};
