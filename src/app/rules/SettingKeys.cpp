/*
 * Holds the fixed tables behind the settings and the two conversions between a typed value and its
 * stored text. A value being saved goes through storedText; on the way back castSettingValue picks
 * number, flag or text by looking the key up in the numeric and boolean sets, and falls back on
 * the default table when nothing usable is stored. Each table is a function-local static, built on
 * first call and then shared by reference, so one table can be derived from another without
 * depending on the order in which globals are initialised. A key's place in these tables, and for
 * some keys its prefix, decides its type.
 */
#include "app/rules/SettingKeys.h"

#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/rules/CatalogDesign.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace {

// An invalid QVariant marks a key that is known but has no value of its own. It differs from the
// empty string, which is a text like any other.
QVariant none()
{
    return QVariant();
}

// Matches exactly and never guesses: "TRUE", "yes" and the number 2 all read as false, as does a
// type the switch does not list.
bool isTruthyFlag(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return value.toString() == QLatin1String("true") || value.toString() == QLatin1String("1");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() == 1.0;
    default:
        return false;
    }
}

} // namespace

// Numeric defaults are written as doubles (2.0, 30.0, the cast pad) because castSettingValue
// returns doubles for those keys, so a caller gets the same type whether the value was stored or
// defaulted. price_includes_tax is 1.0 rather than true for the same reason: it belongs to the
// numeric set. The name matters too, since a key starting with "allow_" becomes boolean through
// BOOLEAN_SETTINGS.
const QList<QPair<QString, QVariant>> &SettingKeys::DEFAULT_SETTINGS()
{
    static const QList<QPair<QString, QVariant>> defaults{
        {QStringLiteral("rounding_digits"), 2.0},
        {QStringLiteral("currency"), QStringLiteral("ج.م")},
        {QStringLiteral("invoice_design"), QStringLiteral("thermal_58")},
        {QStringLiteral("store_name"), QString("")},
        {QStringLiteral("logo"), QString("")},
        {QStringLiteral("tax_number"), QString("")},
        {QStringLiteral("commercial_register"), QString("")},
        {QStringLiteral("address"), QString("")},
        {QStringLiteral("phone"), QString("")},
        {QStringLiteral("mobile"), QString("")},
        {QStringLiteral("invoice_options"), none()},
        {QStringLiteral("label_options"), none()},
        {QStringLiteral("catalog_design"), QStringLiteral("image_grid")},
        {QStringLiteral("catalog_options"), none()},
        {QStringLiteral("number_prefixes"), none()},
        {QStringLiteral("number_pad_start"), double(numbering::DEFAULT_NUMBER_PAD)},
        {QStringLiteral("keyboard_shortcuts"), none()},
        {QStringLiteral("allow_shift"), false},
        {QStringLiteral("default_product_type"), QStringLiteral("single")},
        {QStringLiteral("variation_display"), QStringLiteral("single")},
        {QStringLiteral("allow_category"), true},
        {QStringLiteral("allow_units"), true},
        {QStringLiteral("allow_brand"), true},
        {QStringLiteral("allow_variation_attribute"), true},
        {QStringLiteral("allow_warranty"), true},
        {QStringLiteral("allow_modifier"), false},
        {QStringLiteral("allow_tables"), false},
        {QStringLiteral("allow_branches"), false},
        {QStringLiteral("allow_barcode"), true},
        {QStringLiteral("allow_sku"), true},
        {QStringLiteral("allow_barcode_scan"), false},
        {QStringLiteral("allow_stock"), true},
        {QStringLiteral("allow_expiry"), false},
        {QStringLiteral("allow_payment_cash"), true},
        {QStringLiteral("allow_payment_card"), true},
        {QStringLiteral("allow_payment_transfer"), true},
        {QStringLiteral("allow_payment_deferred"), false},
        {QStringLiteral("allow_tax"), true},
        {QStringLiteral("default_tax_rate_id"), none()},
        {QStringLiteral("price_includes_tax"), 1.0},
        {QStringLiteral("allow_digital_scale"), true},
        {QStringLiteral("allow_category_printer"), true},
        {QStringLiteral("allow_delivery"), true},
        {QStringLiteral("allow_marketers"), false},
        {QStringLiteral("allow_representatives"), false},
        {QStringLiteral("map_provider"), QStringLiteral("osm")},
        {QStringLiteral("google_maps_api_key"), QString("")},
        {QStringLiteral("allow_partners"), false},
        {QStringLiteral("allow_edit_invoice_date"), false},
        {QStringLiteral("allow_last_customer_price"), false},
        {QStringLiteral("allow_pos_create_product"), false},
        {QStringLiteral("allow_wholesale_price"), false},
        {QStringLiteral("allow_installment_plans"), false},
        {QStringLiteral("fraction_step"), 0.25},
        {QStringLiteral("allow_whatsapp"), true},
        {QStringLiteral("whatsapp_auto_send"), true},
        {QStringLiteral("whatsapp_country_code"), QStringLiteral("20")},
        {QStringLiteral("whatsapp_message"), QString("")},
        {QStringLiteral("whatsapp_browser_path"), QString("")},
        {QStringLiteral("allow_backups"), true},
        {QStringLiteral("auto_backup"), false},
        {QStringLiteral("backup_schedule"), QStringLiteral("daily")},
        {QStringLiteral("backup_time"), QStringLiteral("23:00")},
        {QStringLiteral("backup_retention_daily"), 30.0},
        {QStringLiteral("backup_retention_weekly"), 12.0},
        {QStringLiteral("backup_retention_monthly"), 12.0},
        {QStringLiteral("backup_retry_attempts"), 3.0},
        {QStringLiteral("onboarded"), false},
        {QStringLiteral("business_category"), QString("")},
    };
    return defaults;
}

// An unknown key gives an invalid QVariant, just as a known key with none() does, so the result
// alone cannot tell the two apart.
QVariant SettingKeys::defaultValue(const QString &key)
{
    // The ordered list is copied into a hash once, so that later lookups need not scan it.
    static const QHash<QString, QVariant> byKey = [] {
        QHash<QString, QVariant> map;
        for (const auto &[name, value] : DEFAULT_SETTINGS())
            map.insert(name, value);
        return map;
    }();
    return byKey.value(key);
}

const QStringList &SettingKeys::BRANCH_SCOPED_SETTINGS()
{
    static const QStringList keys{
        QStringLiteral("store_name"),           QStringLiteral("logo"),
        QStringLiteral("tax_number"),           QStringLiteral("commercial_register"),
        QStringLiteral("address"),              QStringLiteral("phone"),
        QStringLiteral("mobile"),               QStringLiteral("invoice_options"),
        QStringLiteral("label_options"),        QStringLiteral("allow_shift"),
        QStringLiteral("allow_payment_cash"),   QStringLiteral("allow_payment_card"),
        QStringLiteral("allow_payment_transfer"), QStringLiteral("allow_payment_deferred"),
        QStringLiteral("keyboard_shortcuts"),
    };
    return keys;
}

// The set is filled from the list above, so a key added there is scoped here too. Both iterators
// come from the same static list, which is why the two separate calls make a valid range.
bool SettingKeys::isBranchScoped(const QString &key)
{
    static const QSet<QString> keys(BRANCH_SCOPED_SETTINGS().begin(), BRANCH_SCOPED_SETTINGS().end());
    return keys.contains(key);
}

// A key with a numeric default must also be listed here, otherwise castSettingValue hands its
// stored value back as text. default_tax_rate_id is not listed, so it reads as text.
const QSet<QString> &SettingKeys::NUMERIC_SETTINGS()
{
    static const QSet<QString> keys{
        QStringLiteral("rounding_digits"),        QStringLiteral("price_includes_tax"),
        QStringLiteral("number_pad_start"),       QStringLiteral("fraction_step"),
        QStringLiteral("backup_retention_daily"), QStringLiteral("backup_retention_weekly"),
        QStringLiteral("backup_retention_monthly"), QStringLiteral("backup_retry_attempts"),
    };
    return keys;
}

// The "allow_" keys are gathered from the defaults, so a new one becomes boolean by its name
// alone. A flag with another kind of name has to be added by hand, as the first three are; without
// that, a stored "false" would come back as the text "false".
const QSet<QString> &SettingKeys::BOOLEAN_SETTINGS()
{
    static const QSet<QString> keys = [] {
        QSet<QString> set{QStringLiteral("whatsapp_auto_send"), QStringLiteral("auto_backup"),
                          QStringLiteral("onboarded")};
        for (const auto &entry : DEFAULT_SETTINGS())
            if (entry.first.startsWith(QLatin1String("allow_")))
                set.insert(entry.first);
        return set;
    }();
    return keys;
}

// Each step is a sum of powers of two (0.75 is 0.5 + 0.25), so a double holds it exactly and
// comparing with == is reliable.
const QList<double> &SettingKeys::FRACTION_STEPS()
{
    static const QList<double> steps{0.125, 0.25, 0.5, 0.75};
    return steps;
}

// The ids keep the order of the design table, so a design added there appears here without a
// second edit.
const QStringList &SettingKeys::CATALOG_DESIGNS()
{
    static const QStringList designs = [] {
        QStringList ids;
        for (const CatalogDesign &design : CatalogDesign::CATALOG_DESIGNS())
            ids.append(design.id);
        return ids;
    }();
    return designs;
}

// The default of invoice_options itself is null, so defaultValue does not return this object; code
// that needs the full set of options has to ask for it here. The flags sit in groups because names
// repeat: "tax" is both a column and a total, and "logo" or "total" means little without its
// group.
const QJsonObject &SettingKeys::DEFAULT_INVOICE_OPTIONS()
{
    static const QJsonObject options{
        {"print_mode", "preview"},
        {"printer_name", ""},
        {"bt_address", ""},
        {"bt_name", ""},
        {"details_layout", "two"},
        {"footer_message", ""},
        {"labels", QJsonObject()},
        {"fields", QJsonObject{{"logo", true},
                               {"store_name", true},
                               {"address", false},
                               {"phone", false},
                               {"mobile", false},
                               {"tax_number", false},
                               {"commercial_register", false}}},
        {"info", QJsonObject{{"invoice_number", true},
                             {"customer", true},
                             {"cashier", true},
                             {"delivery", true},
                             {"table", true},
                             {"date", true},
                             {"time", true},
                             {"payment_method", true},
                             {"shift_number", false}}},
        {"columns", QJsonObject{{"idx", false},
                                {"sku", false},
                                {"barcode", false},
                                {"offer", false},
                                {"qty", true},
                                {"unit", false},
                                {"unit_price", true},
                                {"tax", false},
                                {"discount", false},
                                {"total", true}}},
        {"totals", QJsonObject{{"subtotal", false},
                               {"tax", false},
                               {"line_discount", false},
                               {"invoice_discount", true},
                               {"total", true},
                               {"paid", false},
                               {"remaining", false},
                               {"previous_balance", false}}},
    };
    return options;
}

// As with the invoice options, label_options defaults to null and this object is reached only by
// its own method. It is flat: one preset id, and flags for what is shown.
const QJsonObject &SettingKeys::DEFAULT_LABEL_OPTIONS()
{
    static const QJsonObject options{
        {"preset", "roll_38x25"},     {"show_store_name", true},    {"show_name", true},
        {"show_price", true},         {"show_code", true},          {"show_packing_date", false},
        {"show_expiry_date", false},  {"show_expire_after", false},
    };
    return options;
}

const QJsonObject &SettingKeys::DEFAULT_CATALOG_OPTIONS()
{
    static const QJsonObject options{
        {"show_logo", true},  {"show_store_name", true},  {"show_contact", false}, {"show_date", false},
        {"show_image", true}, {"show_description", true}, {"show_brand", true},    {"show_price", true},
        {"show_code", false}, {"show_offer", true},       {"group_by_category", true},
    };
    return options;
}

// Copied from the numbering table, so the prefixes are defined in one place and this is their JSON
// form.
const QJsonObject &SettingKeys::DEFAULT_NUMBER_PREFIXES()
{
    static const QJsonObject prefixes = [] {
        QJsonObject object;
        const auto &defaults = numbering::DEFAULT_NUMBER_PREFIXES();
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            object.insert(it.key(), it.value());
        return object;
    }();
    return prefixes;
}

// The checks run from absent to numeric to boolean to text, and an absent value takes the default
// before any type is considered. No range is applied here: a stored "1e9" for number_pad_start
// comes back as that number.
QVariant SettingKeys::castSettingValue(const QString &key, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return defaultValue(key);
    if (NUMERIC_SETTINGS().contains(key)) {
        // NaN as the fallback keeps unreadable text apart from a real 0. For rounding_digits, "3"
        // gives 3.0 and "0" gives 0.0, while "abc" becomes NaN, fails isfinite and gives the
        // default 2.0.
        const double number = num::fromValue(stored, std::numeric_limits<double>::quiet_NaN());
        return std::isfinite(number) ? QVariant(number) : defaultValue(key);
    }
    // Unlike a number, an unreadable flag does not return to its default: allow_tax is true when
    // nothing is stored, but false when the stored text is "yes".
    if (BOOLEAN_SETTINGS().contains(key))
        return isTruthyFlag(stored);
    // Keys in neither set, unknown ones included, end here as text. The JSON options are not
    // parsed, so their reader gets the compact JSON string.
    return stored.typeId() == QMetaType::QString ? stored : QVariant(stored.toString());
}

// Null and "" must stay distinct: castSettingValue turns null into the default, but keeps "" for a
// text key as a deliberate empty value.
QVariant SettingKeys::storedText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        // Integers go through double as well, which is exact up to 2^53.
        return num::shortest(value.toDouble());
    case QMetaType::QJsonObject:
        return QString::fromUtf8(QJsonDocument(value.toJsonObject()).toJson(QJsonDocument::Compact));
    case QMetaType::QJsonArray:
        return QString::fromUtf8(QJsonDocument(value.toJsonArray()).toJson(QJsonDocument::Compact));
    case QMetaType::QVariantMap:
        return QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(value.toMap())).toJson(QJsonDocument::Compact));
    case QMetaType::QVariantList:
        return QString::fromUtf8(
            QJsonDocument(QJsonArray::fromVariantList(value.toList())).toJson(QJsonDocument::Compact));
    // A QJsonValue is unwrapped and sent through the same switch, so a JSON true is stored as
    // "true", like a plain bool.
    case QMetaType::QJsonValue: {
        const QJsonValue json = value.toJsonValue();
        // A QVariant that holds a JSON null is not itself null, so the check at the top lets it
        // through and null has to be looked for inside.
        if (json.isNull() || json.isUndefined())
            return QVariant();
        return storedText(json.toVariant());
    }
    default:
        return value.toString();
    }
}

// "settings.edit" is in every result. The WhatsApp right goes by prefix, so a new "whatsapp_" key
// gets it without an edit here, but allow_whatsapp starts with "allow_" and stays with
// "settings.edit" alone.
QStringList SettingKeys::permissionsToWrite(const QString &key)
{
    QStringList rights{QStringLiteral("settings.edit")};
    if (key == QLatin1String("label_options"))
        rights << QStringLiteral("barcode_labels.view");
    else if (key.startsWith(QLatin1String("whatsapp_")))
        rights << QStringLiteral("whatsapp.edit");
    return rights;
}
