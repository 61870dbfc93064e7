/*
 * Copies a map of named values into a ProductForm. The top-level fields pass through one small
 * reader, strict or lenient as the caller asks, while the installment plans and the lists of
 * units, variants and components are read leniently in both modes. List entries are maps
 * themselves and are turned into row structs in the order given. Values are carried over without
 * being judged, so a bad figure travels on in the form.
 */
#include "app/catalog/ProductForm.h"

#include <QVariantMap>

namespace {

// The fallback stands in only for a key that is absent: a key present with a null value gives that
// null.
QVariant entry(const QVariantMap &map, const char *key, const QVariant &fallback = {})
{
    return map.value(QLatin1String(key), fallback);
}

} // namespace

ProductForm ProductForm::fromValues(const CheckedMap &values, Reads reads)
{
    // With EveryField the fallback is not used at all, so the 1 given for is_active below counts
    // only with GivenOnly.
    const auto read = [&](const char *key, const QVariant &fallback = {}) {
        const QString name = QLatin1String(key);
        return reads == Reads::EveryField ? values.value(name) : values.valueOr(name, fallback);
    };
    ProductForm form;
    const QString type = read("product_type").toString();
    // An empty or null type keeps the struct's own default, "single".
    if (!type.isEmpty())
        form.productType = type;
    form.name = read("name").toString();
    form.description = read("description");
    form.categoryId = read("category_id");
    form.unitId = read("unit_id");
    form.taxRateId = read("tax_rate_id");
    form.brandId = read("brand_id");
    form.warrantyId = read("warranty_id");
    form.minStockLevel = read("min_stock_level");
    form.allowStock = read("allow_stock");
    form.allowExpiry = read("allow_expiry");
    form.expireAfterValue = read("expire_after_value");
    form.expireAfterType = read("expire_after_type");
    form.minExpiryLevel = read("min_expiry_level");
    form.priceIncludesTax = read("price_includes_tax");
    form.isActive = read("is_active", 1);
    form.image = read("image");
    form.sku = read("sku");
    form.barcode = read("barcode");
    form.costPrice = read("cost_price");
    form.salePrice = read("sale_price");
    form.wholesalePrice = read("wholesale_price");
    form.openingStock = read("opening_stock");
    form.modifierIds = read("modifierIds").toList();
    form.branchIds = read("branch_ids").toList();
    // Left out where the shop has no installment plans: the product's links stay.
    const QVariant plans = values.valueOr(QStringLiteral("installmentPlanIds"));
    // An empty list still counts as given and sets the optional to an empty list; a null or a
    // value of another type leaves it unset, which means the plans are not touched.
    if (plans.typeId() == QMetaType::QVariantList || plans.typeId() == QMetaType::QStringList)
        form.installmentPlanIds = plans.toList();
    // Each kind's list is handed over by its section only.
    for (const QVariant &value : values.valueOr(QStringLiteral("units")).toList()) {
        const QVariantMap unit = value.toMap();
        // The values are matched to ProductUnitForm's members by position, and all of them are
        // QVariant: a swapped pair would still compile.
        form.units.append({entry(unit, "id"), entry(unit, "unit_id"), entry(unit, "factor"), entry(unit, "cost_price"),
                           entry(unit, "sale_price"), entry(unit, "wholesale_price"), entry(unit, "barcode"),
                           entry(unit, "sku")});
    }
    for (const QVariant &value : values.valueOr(QStringLiteral("variants")).toList()) {
        const QVariantMap variant = value.toMap();
        // Filled by position as well, so the order must follow ProductVariantForm. The last
        // member, combos, starts empty and is filled from the entry's own pairs below.
        ProductVariantForm row{entry(variant, "id"),
                               entry(variant, "label").toString(),
                               entry(variant, "is_active", 1),
                               entry(variant, "sku"),
                               entry(variant, "barcode"),
                               entry(variant, "cost_price"),
                               entry(variant, "sale_price"),
                               entry(variant, "wholesale_price"),
                               entry(variant, "image"),
                               entry(variant, "opening_stock"),
                               {}};
        for (const QVariant &combo : entry(variant, "combos").toList()) {
            const QVariantMap pair = combo.toMap();
            row.combos.append({entry(pair, "attribute_id"), entry(pair, "attribute_value_id")});
        }
        form.variants.append(row);
    }
    for (const QVariant &value : values.valueOr(QStringLiteral("components")).toList()) {
        const QVariantMap component = value.toMap();
        form.components.append({entry(component, "component_product_id"), entry(component, "quantity")});
    }
    return form;
}
