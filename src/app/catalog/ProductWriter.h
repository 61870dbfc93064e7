#pragma once

#include "app/catalog/ProductForm.h"
#include "app/catalog/StockLedger.h"
#include "app/data/SqlStatement.h"

#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The statements of one product save, by kind. Callers run them inside one transaction
// (ProductStore does); each function writes what its name says and throws on a failure.
class ProductWriter
{
public:
    // The id of the written product.
    static qint64 saveSingle(const ProductForm &form, const std::optional<qint64> &id, const QString &now);
    static qint64 saveVariation(const ProductForm &form, const std::optional<qint64> &id, const QString &now);
    static qint64 saveCombo(const ProductForm &form, const std::optional<qint64> &id, const QString &now);

    // One "in" movement of the form's opening stock at its cost price in the active branch,
    // when stock is tracked and the quantity is above 0.
    static void seedOpeningStock(qint64 productId, const ProductForm &form, const QString &now);
    // The opening-stock movement of the same rule, or none when none is due.
    static std::optional<StockMovement> openingMovement(qint64 productId, const ProductForm &form);
    // Pack units kept by their id, new ones inserted, removed ones deleted; a removed unit that
    // a document line names is refused (UNIT_IN_USE). Entries without a unit or with a factor
    // of 0 or less are dropped.
    static void syncProductUnits(qint64 productId, const QList<ProductUnitForm> &units, const QString &now);
    static void syncProductModifiers(qint64 productId, const QVariantList &modifierIds, const QString &now);
    // Only when the form carries installment plans.
    static void syncProductInstallmentPlans(qint64 productId, const std::optional<QVariantList> &planIds,
                                            const QString &now);
    // No ids: every branch, inactive ones too.
    static void syncProductBranches(qint64 productId, const QVariantList &branchIds, const QString &now);
    static void syncVariants(qint64 parentId, const ProductForm &form, const QString &now);

    // The columns every kind writes (name, links, stock and expiry flags, image, updated_at).
    static SqlRecord baseColumns(const ProductForm &form, const QString &now);
    static void appendKindColumns(SqlRecord &record, const ProductForm &form, const QString &kind,
                                  const QVariant &parent, bool priced);
    // Whether a document line, the ledger or a combo names the product.
    static bool isUsed(qint64 productId);

private:
    static qint64 writeRow(SqlRecord record, const std::optional<qint64> &id, const QString &now);
    static QVariantList distinctIds(const QVariant &list);
    static void replaceLinks(const QString &table, const QString &column, qint64 productId, const QVariantList &ids,
                             const QString &now);
};
