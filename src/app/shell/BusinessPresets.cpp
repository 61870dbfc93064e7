/*
 * Holds the business presets as data and writes a chosen one into the settings. build() puts each
 * preset together from feature switches and receipt switches, all() keeps the result for the life
 * of the program, and offered() and find() read from it. apply() sends the feature switches to the
 * store one at a time, then hands over the key and the receipt layout as one JSON record. The
 * order of these two steps matters, because the receipt options depend on the features already
 * stored.
 */
#include "app/shell/BusinessPresets.h"

#include "app/shell/SettingStore.h"

#include <QJsonArray>

namespace {

// A sub-record of invoice options: the named keys on, the others off.
QJsonObject switches(const QStringList &on, const QStringList &off)
{
    // Off keys are written explicitly as false: a key in neither list is missing from the record,
    // which is not the same as off. The off list is inserted second, so a key named in both lists
    // ends up false. For example, on {"qty"} and off {"tax"} give {"qty": true, "tax": false}.
    QJsonObject record;
    for (const QString &key : on)
        record.insert(key, true);
    for (const QString &key : off)
        record.insert(key, false);
    return record;
}

// All four parameters have the same type, so the compiler does not notice swapped arguments; keep
// the order fields, info, columns, totals.
QJsonObject invoice(const QJsonObject &fields, const QJsonObject &info, const QJsonObject &columns,
                    const QJsonObject &totals)
{
    return {{"fields", fields}, {"info", info}, {"columns", columns}, {"totals", totals}};
}

QList<BusinessCategory> build()
{
    // The lists shared by the three receipt layouts. Each layout names the same seven fields, five
    // info entries, seven columns and seven totals, on or off, so that applying one preset after
    // another replaces each of these switches. A key dropped from one layout would keep the value
    // merged earlier.
    const QStringList storeFields{"logo", "store_name", "address", "phone"};
    const QStringList legalFields{"mobile", "tax_number", "commercial_register"};
    const QStringList tillInfo{"cashier", "date", "time", "payment_method"};

    BusinessCategory restaurant;
    restaurant.key = "restaurant";
    restaurant.name = "Restaurant";
    // A list of pairs and not a map, because apply() writes the entries in exactly this order.
    restaurant.system = {{"allow_shift", true},
                         {"default_product_type", "single"},
                         {"variation_display", "groups"},
                         {"catalog_design", "column_list"},
                         {"allow_category", true},
                         {"allow_units", false},
                         {"allow_brand", false},
                         {"allow_variation_attribute", true},
                         {"allow_warranty", false},
                         {"allow_modifier", true},
                         {"allow_barcode", false},
                         {"allow_sku", false},
                         {"allow_stock", false},
                         {"allow_expiry", false},
                         {"allow_payment_cash", true},
                         {"allow_payment_card", true},
                         {"allow_payment_transfer", false},
                         {"allow_payment_deferred", false},
                         {"allow_tax", false},
                         {"price_includes_tax", 1},
                         {"allow_digital_scale", false},
                         {"allow_category_printer", true},
                         {"allow_delivery", true}};
    restaurant.invoiceDesign = "thermal_80";
    // The receipt follows the features above: units, tax and deferred payment are off, so the unit
    // and tax columns, the tax total and the remaining total are off too. Change both places
    // together.
    restaurant.invoiceOptions =
        invoice(switches(storeFields, legalFields), switches(tillInfo, {"customer"}),
                switches({"idx", "qty", "unit_price", "total"}, {"unit", "tax", "discount"}),
                switches({"invoice_discount", "total", "paid"}, {"subtotal", "tax", "line_discount", "remaining"}));

    BusinessCategory supermarket;
    supermarket.key = "supermarket";
    supermarket.name = "Supermarket";
    // price_includes_tax is an integer, 1 or 0, while the allow_ switches are booleans; the
    // QVariant carries that type on to SettingStore::set.
    supermarket.system = {{"allow_shift", true},
                          {"default_product_type", "single"},
                          {"variation_display", "single"},
                          {"catalog_design", "image_grid"},
                          {"allow_category", true},
                          {"allow_units", true},
                          {"allow_brand", true},
                          {"allow_variation_attribute", false},
                          {"allow_warranty", false},
                          {"allow_modifier", false},
                          {"allow_barcode", true},
                          {"allow_sku", true},
                          {"allow_barcode_scan", true},
                          {"allow_stock", true},
                          {"allow_expiry", true},
                          {"allow_payment_cash", true},
                          {"allow_payment_card", true},
                          {"allow_payment_transfer", true},
                          {"allow_payment_deferred", true},
                          {"allow_tax", false},
                          {"price_includes_tax", 1},
                          {"allow_digital_scale", true},
                          {"allow_category_printer", false},
                          {"allow_delivery", true}};
    supermarket.invoiceDesign = "thermal_58";
    // Here allow_units and allow_payment_deferred are on, so the unit column and the remaining
    // total are on, while tax stays off in both the columns and the totals.
    supermarket.invoiceOptions =
        invoice(switches(storeFields, legalFields), switches(tillInfo, {"customer"}),
                switches({"qty", "unit", "unit_price", "total"}, {"idx", "tax", "discount"}),
                switches({"subtotal", "invoice_discount", "total", "paid", "remaining"}, {"tax", "line_discount"}));

    BusinessCategory electronics;
    electronics.key = "electronics";
    electronics.name = "Electronics";
    electronics.system = {{"allow_shift", false},
                          {"default_product_type", "single"},
                          {"variation_display", "groups"},
                          {"catalog_design", "image_grid"},
                          {"allow_category", true},
                          {"allow_units", false},
                          {"allow_brand", true},
                          {"allow_variation_attribute", true},
                          {"allow_warranty", true},
                          {"allow_modifier", false},
                          {"allow_barcode", true},
                          {"allow_sku", true},
                          {"allow_barcode_scan", true},
                          {"allow_stock", true},
                          {"allow_expiry", false},
                          {"allow_payment_cash", true},
                          {"allow_payment_card", true},
                          {"allow_payment_transfer", true},
                          {"allow_payment_deferred", true},
                          {"allow_tax", true},
                          {"price_includes_tax", 0},
                          {"allow_digital_scale", false},
                          {"allow_category_printer", false},
                          {"allow_delivery", false}};
    electronics.invoiceDesign = "a4";
    // Everything is on except the unit column, as allow_units is false here. QStringList is
    // spelled out before the plus because a bare braced list cannot be an operand; an empty second
    // list means that nothing in the group is off.
    electronics.invoiceOptions =
        invoice(switches(storeFields + legalFields, {}), switches(QStringList{"customer"} + tillInfo, {}),
                switches({"idx", "qty", "unit_price", "tax", "discount", "total"}, {"unit"}),
                switches({"subtotal", "tax", "line_discount", "invoice_discount", "total", "paid", "remaining"}, {}));

    // Has neither switches nor a receipt layout, so applying it sets no feature and passes just
    // its key to the store.
    BusinessCategory general;
    general.key = "general";
    general.name = "General";

    // This is the order that all() returns and offered() keeps.
    return {restaurant, supermarket, electronics, general};
}

} // namespace

const QList<BusinessCategory> &BusinessPresets::all()
{
    // Built on the first call and never changed afterwards, so references and pointers into the
    // list stay valid until the program ends.
    static const QList<BusinessCategory> presets = build();
    return presets;
}

QList<BusinessCategory> BusinessPresets::offered()
{
    // Returns copies, in the order of all(). No preset above changes isActive from its default of
    // true, so the result currently holds all four.
    QList<BusinessCategory> active;
    for (const BusinessCategory &preset : all())
        if (preset.isActive)
            active.append(preset);
    return active;
}

const BusinessCategory *BusinessPresets::find(const QString &key)
{
    // The match is exact and case-sensitive, and inactive presets are found too. The pointer leads
    // into the static list, so the caller must not delete it; an unknown key gives null, to be
    // checked before passing the preset to apply().
    for (const BusinessCategory &preset : all())
        if (preset.key == key)
            return &preset;
    return nullptr;
}

void BusinessPresets::apply(SettingStore &settings, const BusinessCategory &preset)
{
    // The switches go first, one by one in the preset's order, so that the invoice options
    // merged below read the switched features.
    for (const auto &[key, value] : preset.system)
        settings.set(key, value);
    // The store's writer does the rest in order: invoice_design, the merged invoice_options,
    // business_category, onboarded.
    QJsonObject rest{{"key", preset.key}};
    // Empty parts are left out instead of being sent as blank values, which would read as a
    // choice. General gives {"key": "general"} alone; restaurant adds an "invoice" object with
    // "thermal_80" and its options.
    QJsonObject invoicePart;
    if (!preset.invoiceDesign.isEmpty())
        invoicePart.insert("invoice_design", preset.invoiceDesign);
    if (!preset.invoiceOptions.isEmpty())
        invoicePart.insert("invoice_options", preset.invoiceOptions);
    if (!invoicePart.isEmpty())
        rest.insert("invoice", invoicePart);
    // Called for each preset, even one without a layout, since the key has to be recorded as well.
    settings.applyBusinessCategory(rest);
}
