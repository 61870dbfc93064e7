#pragma once

#include "app/catalog/ProductForm.h"
#include "app/shell/ListStore.h"

#include <QHash>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class PageSession;

// The writer of the products table and the state of the products list.
//
// A save takes the product form (ProductForm; the kit's createOrUpdate reads one from named
// values) and writes the product with everything hanging off it in one transaction: a
// failure leaves the database as it was. Rights are checked here (products.create / .edit /
// .delete), not only by the screens.
//
// The list row is every products column plus the names of its category, unit, tax rate,
// brand and warranty, the counts of its variants, components and pack units, the variants'
// price range, its stock in the active branch and its current price offer.
class ProductStore : public ListStore
{
    Q_OBJECT

public:
    struct BulkSkip
    {
        int rowNumber = 0;
        QString reason;
    };
    struct BulkImportResult
    {
        int inserted = 0;
        QList<BulkSkip> skipped;
    };

    // The filters besides is_active and date_range.
    static const QStringList FILTERS;

    explicit ProductStore(PageSession &session, QObject *parent = nullptr);

    // Saves a product (id: the edited product, or none to create) by its kind and returns its
    // id. The list row is refreshed in place, or the new product put first on the page.
    qint64 save(const ProductForm &form, const std::optional<qint64> &id = std::nullopt);
    // The values given (ProductForm::fromValues), the rest at the form's defaults.
    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;

    // Spreadsheet rows (with `__rowNumber`, the other values as ProductForm::fromValues reads
    // them) as new single products, through the same form and writer. Each row is written under
    // a savepoint of its own: a bad row is skipped with its reason and the others stay. Needs
    // products.create; never throws for a row. `reloadList` reloads the store's page
    // afterwards; a sheet import's own store object, called a slice at a time, need not.
    BulkImportResult bulkImport(const QList<QVariantMap> &records, bool reloadList = true);

    // Refuses with AppError PRODUCT_IN_USE (details {reasons: ["sales", "purchases", "stock",
    // "returns", "combos"]}) while a document, the ledger or a combo uses the product or one
    // of its variants; nothing is deleted then.
    void destroy(const QVariant &id) override;

    // SKU and barcode are also taken by any pack unit's code.
    bool isUnique(const QString &field, const QVariant &value, const QString &idField = {},
                  const QVariant &idValue = {}) const override;

    std::optional<SqlRow> findWithJoins(const QVariant &id) const;
    // Replaces the row on the page, or takes it off when it no longer matches.
    void refreshRow(qint64 id);
    void prependRow(qint64 id);
    // The tiers of the tiered offers of the rows on the page, by offer id.
    QVariantList offerTiers(qint64 offerId) const { return m_offerTiers.value(offerId); }

    // What the form edits.
    static SqlRows loadProductUnits(qint64 productId);
    static QVariantList loadProductModifierIds(qint64 productId);
    static QVariantList loadProductInstallmentPlanIds(qint64 productId);
    static QVariantList loadProductBranchIds(qint64 productId);
    static QVariantList defaultBranchIds();
    // Each child with its stock in the active branch and `attributes` (attribute_id,
    // attribute_value_id, attribute_name, value_name), by id.
    static QList<QVariantMap> loadVariants(qint64 parentId);
    static SqlRows loadComboItems(qint64 comboId);

    // Option lists of the form: active rows by name.
    static SqlRows loadBranches();
    static SqlRows loadCategories();
    static SqlRows loadUnits();
    static SqlRows loadTaxRates();
    static SqlRows loadBrands();
    static SqlRows loadWarranties();
    static SqlRows loadModifiers();
    // With payments_count, the number of the plan's items.
    static SqlRows loadInstallmentPlans();
    // Active attributes by name, each with `values`: its active values by id.
    static QList<QVariantMap> loadVariationAttributes();
    // Active single products (variants too) sold in the active branch but `excludeId`.
    static SqlRows loadComponentProducts(const std::optional<qint64> &excludeId = std::nullopt);

    // Inline creation from the variation section: an active attribute {id, name, is_active,
    // values}; an active value {id, attribute_id, value, is_active}. Need
    // variation_attributes.create (a value: .create or .edit).
    QVariantMap createAttribute(const QString &name);
    QVariantMap createAttributeValue(qint64 attributeId, const QString &value);

protected:
    void loadPage() override;
    QueryBuilder baseQuery() const override;
    void applyScope(QueryBuilder &query) const override;
    void applyFilters(QueryBuilder &query) const override;

private:
    void requirePermission(const QString &permission) const;
    QueryBuilder listQuery(bool withOffers, bool withNames) const;
    void loadTiersFor(const SqlRows &rows);

    PageSession &m_session;
    QHash<qint64, QVariantList> m_offerTiers;
};
