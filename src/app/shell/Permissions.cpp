/*
 * Holds the permission names as one fixed table and derives everything else from it. The grouped
 * list is the single source: the flat set behind isKnown() is filled from it on first use, so a
 * name added to a group becomes known without a second edit. Both are function-local statics,
 * built once, shared by reference and unchanged afterwards. Labels take a separate path: they are
 * computed from the group key on each call and are not stored, because the language can differ
 * between calls.
 */
#include "app/shell/Permissions.h"

#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"

// The list is built on the first call and the same object is returned from then on, so callers may
// keep the reference until the program ends. The language guarantees that concurrent first calls
// build it once. Group order and the order of names inside a group are both part of the result, so
// moving a row changes what a caller that walks the list shows. This function must not call all(),
// which needs this list while building its own set.
const QList<PermissionGroup> &Permissions::groups()
{
    // Each row is a key followed by its names. The rows are not uniform: many areas have list,
    // view, create, edit and delete, but purchases stop at create, sales have only list and view,
    // and offers add assign. The key can't be derived from a name's prefix either: shifts.details
    // sits in SHIFT_DETAILS, not in SHIFTS, and the report groups each hold a single name that
    // starts with reports. Code that needs a name's group therefore has to search the rows. Names
    // are compared exactly, including case, so a spelling changed here makes isKnown() reject the
    // old one.
    static const QList<PermissionGroup> catalogue{
        {QStringLiteral("HOME"), {QStringLiteral("home.view")}},
        {QStringLiteral("USERS"), {QStringLiteral("users.list"), QStringLiteral("users.view"), QStringLiteral("users.create"), QStringLiteral("users.edit"), QStringLiteral("users.delete")}},
        {QStringLiteral("ROLES"), {QStringLiteral("roles.list"), QStringLiteral("roles.view"), QStringLiteral("roles.create"), QStringLiteral("roles.edit"), QStringLiteral("roles.delete")}},
        {QStringLiteral("PERMISSIONS"), {QStringLiteral("permissions.edit")}},
        {QStringLiteral("CUSTOMERS"), {QStringLiteral("customers.list"), QStringLiteral("customers.view"), QStringLiteral("customers.create"), QStringLiteral("customers.edit"), QStringLiteral("customers.delete")}},
        {QStringLiteral("SUPPLIERS"), {QStringLiteral("suppliers.list"), QStringLiteral("suppliers.view"), QStringLiteral("suppliers.create"), QStringLiteral("suppliers.edit"), QStringLiteral("suppliers.delete")}},
        {QStringLiteral("DELIVERIES"), {QStringLiteral("deliveries.list"), QStringLiteral("deliveries.view"), QStringLiteral("deliveries.create"), QStringLiteral("deliveries.edit"), QStringLiteral("deliveries.delete")}},
        {QStringLiteral("MARKETERS"), {QStringLiteral("marketers.list"), QStringLiteral("marketers.view"), QStringLiteral("marketers.create"), QStringLiteral("marketers.edit"), QStringLiteral("marketers.delete")}},
        {QStringLiteral("REPRESENTATIVES"), {QStringLiteral("representatives.list"), QStringLiteral("representatives.view"), QStringLiteral("representatives.create"), QStringLiteral("representatives.edit"), QStringLiteral("representatives.delete")}},
        {QStringLiteral("PARTNERS"), {QStringLiteral("partners.list"), QStringLiteral("partners.view"), QStringLiteral("partners.create"), QStringLiteral("partners.edit"), QStringLiteral("partners.delete")}},
        {QStringLiteral("PRODUCTS"), {QStringLiteral("products.list"), QStringLiteral("products.view"), QStringLiteral("products.create"), QStringLiteral("products.edit"), QStringLiteral("products.delete")}},
        {QStringLiteral("BARCODE_LABELS"), {QStringLiteral("barcode_labels.view")}},
        {QStringLiteral("CATALOG"), {QStringLiteral("catalog.view")}},
        {QStringLiteral("CATEGORIES"), {QStringLiteral("categories.list"), QStringLiteral("categories.view"), QStringLiteral("categories.create"), QStringLiteral("categories.edit"), QStringLiteral("categories.delete")}},
        {QStringLiteral("UNITS"), {QStringLiteral("units.list"), QStringLiteral("units.view"), QStringLiteral("units.create"), QStringLiteral("units.edit"), QStringLiteral("units.delete")}},
        {QStringLiteral("BRANDS"), {QStringLiteral("brands.list"), QStringLiteral("brands.view"), QStringLiteral("brands.create"), QStringLiteral("brands.edit"), QStringLiteral("brands.delete")}},
        {QStringLiteral("WARRANTIES"), {QStringLiteral("warranties.list"), QStringLiteral("warranties.view"), QStringLiteral("warranties.create"), QStringLiteral("warranties.edit"), QStringLiteral("warranties.delete")}},
        {QStringLiteral("VARIATION_ATTRIBUTES"), {QStringLiteral("variation_attributes.list"), QStringLiteral("variation_attributes.view"), QStringLiteral("variation_attributes.create"), QStringLiteral("variation_attributes.edit"), QStringLiteral("variation_attributes.delete")}},
        {QStringLiteral("MODIFIERS"), {QStringLiteral("modifiers.list"), QStringLiteral("modifiers.view"), QStringLiteral("modifiers.create"), QStringLiteral("modifiers.edit"), QStringLiteral("modifiers.delete")}},
        {QStringLiteral("INSTALLMENT_PLANS"), {QStringLiteral("installment_plans.list"), QStringLiteral("installment_plans.view"), QStringLiteral("installment_plans.create"), QStringLiteral("installment_plans.edit"), QStringLiteral("installment_plans.delete")}},
        {QStringLiteral("OFFERS"), {QStringLiteral("offers.list"), QStringLiteral("offers.view"), QStringLiteral("offers.create"), QStringLiteral("offers.edit"), QStringLiteral("offers.delete"), QStringLiteral("offers.assign")}},
        {QStringLiteral("TABLES"), {QStringLiteral("tables.list"), QStringLiteral("tables.view"), QStringLiteral("tables.create"), QStringLiteral("tables.edit"), QStringLiteral("tables.delete")}},
        {QStringLiteral("TAX_RATES"), {QStringLiteral("tax_rates.list"), QStringLiteral("tax_rates.view"), QStringLiteral("tax_rates.create"), QStringLiteral("tax_rates.edit"), QStringLiteral("tax_rates.delete")}},
        {QStringLiteral("STOCK_MOVEMENTS"), {QStringLiteral("stock_movements.list"), QStringLiteral("stock_movements.view"), QStringLiteral("stock_movements.create"), QStringLiteral("stock_movements.edit"), QStringLiteral("stock_movements.delete")}},
        {QStringLiteral("PURCHASES"), {QStringLiteral("purchases.list"), QStringLiteral("purchases.view"), QStringLiteral("purchases.create")}},
        {QStringLiteral("PURCHASES_RETURNS"), {QStringLiteral("purchases_returns.list"), QStringLiteral("purchases_returns.view"), QStringLiteral("purchases_returns.create")}},
        {QStringLiteral("EXPENSES"), {QStringLiteral("expenses.list"), QStringLiteral("expenses.view"), QStringLiteral("expenses.create"), QStringLiteral("expenses.edit"), QStringLiteral("expenses.delete")}},
        {QStringLiteral("EXPENSE_CATEGORIES"), {QStringLiteral("expense_categories.list"), QStringLiteral("expense_categories.view"), QStringLiteral("expense_categories.create"), QStringLiteral("expense_categories.edit"), QStringLiteral("expense_categories.delete")}},
        {QStringLiteral("VOUCHERS"), {QStringLiteral("vouchers.list"), QStringLiteral("vouchers.view"), QStringLiteral("vouchers.create"), QStringLiteral("vouchers.edit"), QStringLiteral("vouchers.delete")}},
        {QStringLiteral("SALES"), {QStringLiteral("sales.list"), QStringLiteral("sales.view")}},
        {QStringLiteral("SALES_RETURNS"), {QStringLiteral("sales_returns.list"), QStringLiteral("sales_returns.view"), QStringLiteral("sales_returns.create")}},
        {QStringLiteral("SHIFTS"), {QStringLiteral("shifts.list"), QStringLiteral("shifts.view"), QStringLiteral("shifts.create"), QStringLiteral("shifts.edit"), QStringLiteral("shifts.delete")}},
        {QStringLiteral("SHIFT_DETAILS"), {QStringLiteral("shifts.details")}},
        {QStringLiteral("POS"), {QStringLiteral("pos.use")}},
        {QStringLiteral("BRANCHES"), {QStringLiteral("branches.list"), QStringLiteral("branches.view"), QStringLiteral("branches.create"), QStringLiteral("branches.edit"), QStringLiteral("branches.delete")}},
        {QStringLiteral("SETTINGS"), {QStringLiteral("settings.view"), QStringLiteral("settings.edit")}},
        {QStringLiteral("DIGITAL_SCALES"), {QStringLiteral("digital_scales.list"), QStringLiteral("digital_scales.view"), QStringLiteral("digital_scales.create"), QStringLiteral("digital_scales.edit"), QStringLiteral("digital_scales.delete")}},
        {QStringLiteral("CATEGORY_PRINTERS"), {QStringLiteral("category_printers.list"), QStringLiteral("category_printers.view"), QStringLiteral("category_printers.create"), QStringLiteral("category_printers.edit"), QStringLiteral("category_printers.delete")}},
        {QStringLiteral("WHATSAPP"), {QStringLiteral("whatsapp.list"), QStringLiteral("whatsapp.create"), QStringLiteral("whatsapp.edit")}},
        {QStringLiteral("BACKUPS"), {QStringLiteral("backups.list"), QStringLiteral("backups.view"), QStringLiteral("backups.create"), QStringLiteral("backups.edit"), QStringLiteral("backups.delete")}},
        {QStringLiteral("DAILY_SALES_REPORT"), {QStringLiteral("reports.daily_sales")}},
        {QStringLiteral("PRODUCT_SALES_REPORT"), {QStringLiteral("reports.product_sales")}},
        {QStringLiteral("PROFIT_REPORT"), {QStringLiteral("reports.profit")}},
        {QStringLiteral("CURRENT_STOCK_REPORT"), {QStringLiteral("reports.current_stock")}},
        {QStringLiteral("LOW_STOCK_REPORT"), {QStringLiteral("reports.low_stock")}},
        {QStringLiteral("NEAR_EXPIRY_REPORT"), {QStringLiteral("reports.near_expiry")}},
        {QStringLiteral("CUSTOMER_DUE_REPORT"), {QStringLiteral("reports.customer_due")}},
        {QStringLiteral("SUPPLIER_DUE_REPORT"), {QStringLiteral("reports.supplier_due")}},
        {QStringLiteral("CASH_REGISTER_REPORT"), {QStringLiteral("reports.cash_register")}},
        {QStringLiteral("EXPENSE_REPORT"), {QStringLiteral("reports.expense")}},
        {QStringLiteral("VAT_REPORT"), {QStringLiteral("reports.vat")}},
        {QStringLiteral("PURCHASE_REPORT"), {QStringLiteral("reports.purchase")}},
        {QStringLiteral("SALES_RETURN_REPORT"), {QStringLiteral("reports.sales_return")}},
        {QStringLiteral("PAYMENT_METHODS_REPORT"), {QStringLiteral("reports.payment_methods")}},
        {QStringLiteral("DELIVERIES_REPORT"), {QStringLiteral("reports.deliveries")}},
        {QStringLiteral("MARKETERS_REPORT"), {QStringLiteral("reports.marketers")}},
        {QStringLiteral("REPRESENTATIVES_REPORT"), {QStringLiteral("reports.representatives")}},
        {QStringLiteral("PARTNERS_REPORT"), {QStringLiteral("reports.partners")}},
        {QStringLiteral("OFFERS_REPORT"), {QStringLiteral("reports.offers")}},
        {QStringLiteral("TABLES_REPORT"), {QStringLiteral("reports.tables")}},
    };
    return catalogue;
}

// Flattens the groups into a hash set, so that isKnown() costs one lookup instead of a walk
// through every group. The set keeps neither the grouping nor the order, and its iteration order
// is unspecified; callers that display names should walk groups() instead. An empty name is not in
// it, so isKnown() answers false for one.
const QSet<QString> &Permissions::all()
{
    // The lambda is called on the spot, which lets the set be filled in a loop and still end up
    // const. It runs only on the first call; later calls skip straight to the return. Its call to
    // groups() builds the catalogue if nothing has asked for it yet, so the two functions can be
    // called in either order.
    static const QSet<QString> names = [] {
        QSet<QString> set;
        // Both loops read by const reference, so no group or name list is copied. The set grows by
        // the names of each group: HOME adds 1, USERS 5 and ROLES 5, which makes 11 after three
        // groups. A name listed in two groups would be stored once, so the set's size counts
        // distinct names, not table entries.
        for (const PermissionGroup &group : groups())
            for (const QString &name : group.names)
                set.insert(name);
        return set;
    }();
    return names;
}

// The key is not checked against the catalogue, so an unlisted key is put through the same
// conversion instead of being rejected. The result is a display text and should not be used to
// identify a group; the key does that.
QString Permissions::groupLabel(const QString &groupKey)
{
    // The title-case English words are themselves the translation key, so TAX_RATES is looked up
    // as "Tax Rates". Renaming a group key therefore also changes which translation entry is used.
    // A label kept by a caller does not follow a later language change; it has to be asked for
    // again.
    return t(titleCase(groupKey));
}
