#include "app/shell/SettingStore.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/QueryBuilder.h"
#include "app/shell/SettingNumberSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {


QVariant none()
{
    return QVariant();
}

QJsonObject parseObject(const QVariant &text)
{
    if (!text.isValid() || text.isNull())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toString().toUtf8());
    return document.isObject() ? document.object() : QJsonObject();
}

// `base` with every entry of `over` laid over it.
QJsonObject overlay(QJsonObject base, const QJsonObject &over)
{
    for (auto it = over.begin(); it != over.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

QJsonObject objectEntry(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isObject() ? value.toObject() : QJsonObject();
}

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

// --- key catalogue -----------------------------------------------------------------------

const QList<QPair<QString, QVariant>> &SettingStore::DEFAULT_SETTINGS()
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

QVariant SettingStore::defaultValue(const QString &key)
{
    static const QHash<QString, QVariant> byKey = [] {
        QHash<QString, QVariant> map;
        for (const auto &[name, value] : DEFAULT_SETTINGS())
            map.insert(name, value);
        return map;
    }();
    return byKey.value(key);
}

const QStringList &SettingStore::BRANCH_SCOPED_SETTINGS()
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

bool SettingStore::isBranchScoped(const QString &key)
{
    static const QSet<QString> keys(BRANCH_SCOPED_SETTINGS().begin(), BRANCH_SCOPED_SETTINGS().end());
    return keys.contains(key);
}

const QSet<QString> &SettingStore::NUMERIC_SETTINGS()
{
    static const QSet<QString> keys{
        QStringLiteral("rounding_digits"),        QStringLiteral("price_includes_tax"),
        QStringLiteral("number_pad_start"),       QStringLiteral("fraction_step"),
        QStringLiteral("backup_retention_daily"), QStringLiteral("backup_retention_weekly"),
        QStringLiteral("backup_retention_monthly"), QStringLiteral("backup_retry_attempts"),
    };
    return keys;
}

const QSet<QString> &SettingStore::BOOLEAN_SETTINGS()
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

const QList<double> &SettingStore::FRACTION_STEPS()
{
    static const QList<double> steps{0.125, 0.25, 0.5, 0.75};
    return steps;
}

const QStringList &SettingStore::CATALOG_DESIGNS()
{
    static const QStringList designs{QStringLiteral("image_grid"), QStringLiteral("photo_showcase"),
                                     QStringLiteral("column_list"), QStringLiteral("bold_board")};
    return designs;
}

const QJsonObject &SettingStore::DEFAULT_INVOICE_OPTIONS()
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

const QJsonObject &SettingStore::DEFAULT_LABEL_OPTIONS()
{
    static const QJsonObject options{
        {"preset", "roll_38x25"},     {"show_store_name", true},    {"show_name", true},
        {"show_price", true},         {"show_code", true},          {"show_packing_date", false},
        {"show_expiry_date", false},  {"show_expire_after", false},
    };
    return options;
}

const QJsonObject &SettingStore::DEFAULT_CATALOG_OPTIONS()
{
    static const QJsonObject options{
        {"show_logo", true},  {"show_store_name", true},  {"show_contact", false}, {"show_date", false},
        {"show_image", true}, {"show_description", true}, {"show_brand", true},    {"show_price", true},
        {"show_code", false}, {"show_offer", true},       {"group_by_category", true},
    };
    return options;
}

const QJsonObject &SettingStore::DEFAULT_NUMBER_PREFIXES()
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

QVariant SettingStore::castSettingValue(const QString &key, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return defaultValue(key);
    if (NUMERIC_SETTINGS().contains(key)) {
        const double number = num::fromValue(stored, std::numeric_limits<double>::quiet_NaN());
        return std::isfinite(number) ? QVariant(number) : defaultValue(key);
    }
    if (BOOLEAN_SETTINGS().contains(key))
        return isTruthyFlag(stored);
    return stored.typeId() == QMetaType::QString ? stored : QVariant(stored.toString());
}

QVariant SettingStore::storedText(const QVariant &value)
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
    case QMetaType::QJsonValue: {
        const QJsonValue json = value.toJsonValue();
        if (json.isNull() || json.isUndefined())
            return QVariant();
        return storedText(json.toVariant());
    }
    default:
        return value.toString();
    }
}

QStringList SettingStore::permissionsToWrite(const QString &key)
{
    QStringList rights{QStringLiteral("settings.edit")};
    if (key == QLatin1String("label_options"))
        rights << QStringLiteral("barcode_labels.view");
    else if (key.startsWith(QLatin1String("whatsapp_")))
        rights << QStringLiteral("whatsapp.edit");
    return rights;
}

// --- life --------------------------------------------------------------------------------

SettingStore::SettingStore(PermissionCheck hasPermission, QObject *parent)
    : QObject(parent), m_hasPermission(std::move(hasPermission)),
      m_numberSettings(std::make_unique<SettingNumberSettings>(*this))
{
    for (const auto &[key, value] : DEFAULT_SETTINGS())
        m_globals.insert(key, value);
    m_values = m_globals;
    numbering::setNumberSettings(m_numberSettings.get());
}

SettingStore::~SettingStore()
{
    numbering::setNumberSettings(nullptr);
}

// --- loading and layering ----------------------------------------------------------------

void SettingStore::load(bool force)
{
    if ((m_loaded && !force) || m_loading)
        return;
    m_loading = true;
    try {
        const SqlRows rows = QueryBuilder::table(QStringLiteral("settings")).select({"key", "value"}).get();
        QHash<QString, QVariant> result;
        result.reserve(int(DEFAULT_SETTINGS().size() + rows.size()));
        for (const auto &[key, value] : DEFAULT_SETTINGS())
            result.insert(key, value);
        for (const SqlRow &row : rows) {
            const QString key = row.value(0).toString();
            result.insert(key, castSettingValue(key, row.value(1)));
        }
        m_globals = result;
        m_values = std::move(result);
        if (m_branchId)
            layerBranch(*m_branchId);
        m_loaded = true;
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
    emit changed();
}

void SettingStore::applyBranch(qint64 branchId)
{
    m_branchId = branchId;
    if (!m_loaded) {
        load();
        return;
    }
    layerBranch(branchId);
    emit changed();
}

void SettingStore::layerBranch(qint64 branchId)
{
    const SqlRows rows = QueryBuilder::table(QStringLiteral("branch_settings"))
                             .select({"key", "value"})
                             .where(QStringLiteral("branch_id"), branchId)
                             .get();
    QHash<QString, QVariant> branchRows;
    for (const SqlRow &row : rows)
        branchRows.insert(row.value(0).toString(), row.value(1));
    for (const QString &key : BRANCH_SCOPED_SETTINGS()) {
        const auto it = branchRows.constFind(key);
        m_values.insert(key, it != branchRows.constEnd() ? castSettingValue(key, *it) : m_globals.value(key));
    }
}

// --- writing -----------------------------------------------------------------------------

void SettingStore::set(const QString &key, const QVariant &value)
{
    const QStringList rights = permissionsToWrite(key);
    if (!m_hasPermission || std::none_of(rights.begin(), rights.end(), m_hasPermission))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
    const QVariant text = storedText(value);
    const QString now = stamp::nowLocal();
    const QVariant cast = castSettingValue(key, text);
    if (isBranchScoped(key)) {
        QueryBuilder::table(QStringLiteral("branch_settings"))
            .upsert({{"branch_id", m_branchId.value_or(1)}, {"key", key}, {"value", text}, {"updated_at", now}},
                    {QStringLiteral("branch_id"), QStringLiteral("key")});
    } else {
        QueryBuilder::table(QStringLiteral("settings"))
            .upsert({{"key", key}, {"value", text}, {"updated_at", now}}, {QStringLiteral("key")});
        m_globals.insert(key, cast);
    }
    m_values.insert(key, cast);
    emit changed();
}

void SettingStore::applyBusinessCategory(const QJsonObject &preset)
{
    if (preset.isEmpty())
        return;
    const QJsonObject system = objectEntry(preset, "system");
    for (auto it = system.begin(); it != system.end(); ++it)
        set(it.key(), it.value().toVariant());

    const QJsonObject invoice = objectEntry(preset, "invoice");
    if (invoice.contains(QLatin1String("invoice_design")))
        set(QStringLiteral("invoice_design"), invoice.value(QLatin1String("invoice_design")).toVariant());
    if (invoice.contains(QLatin1String("invoice_options"))) {
        const QJsonObject given = objectEntry(invoice, "invoice_options");
        QJsonObject merged = invoiceOptions();
        static const QStringList nested{QStringLiteral("fields"), QStringLiteral("info"), QStringLiteral("columns"),
                                        QStringLiteral("totals")};
        for (auto it = given.begin(); it != given.end(); ++it) {
            if (nested.contains(it.key()))
                merged.insert(it.key(), overlay(merged.value(it.key()).toObject(), it.value().toObject()));
            else
                merged.insert(it.key(), it.value());
        }
        set(QStringLiteral("invoice_options"), merged);
    }
    if (preset.contains(QLatin1String("key")))
        set(QStringLiteral("business_category"), preset.value(QLatin1String("key")).toVariant());
    set(QStringLiteral("onboarded"), QStringLiteral("true"));
}

// --- reading -----------------------------------------------------------------------------

QVariant SettingStore::value(const QString &key) const
{
    return m_values.value(key);
}

QVariant SettingStore::globalValue(const QString &key) const
{
    return m_globals.value(key);
}

bool SettingStore::flag(const char *key) const
{
    return m_values.value(QLatin1String(key)).toBool();
}

QString SettingStore::text(const char *key) const
{
    const QVariant value = m_values.value(QLatin1String(key));
    return value.isNull() ? QString("") : value.toString();
}

QJsonObject SettingStore::jsonObject(const char *key) const
{
    return parseObject(m_values.value(QLatin1String(key)));
}

int SettingStore::countAtLeast(const char *key, int minimum, int fallback) const
{
    const double value = num::fromValue(m_values.value(QLatin1String(key)), std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(value) || value < minimum)
        return fallback;
    return int(std::trunc(value));
}

double SettingStore::round(const QVariant &value) const
{
    const double number = num::fromValue(value, std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(number))
        return 0;
    return num::roundHalfUp(number, roundingDigits());
}

int SettingStore::roundingDigits() const { return countAtLeast("rounding_digits", 0, 2); }
QString SettingStore::currency() const { return text("currency"); }

QString SettingStore::invoiceDesign() const
{
    const QString design = text("invoice_design");
    return design.isEmpty() ? QStringLiteral("thermal_80") : design;
}

QString SettingStore::storeName() const { return text("store_name"); }
QString SettingStore::logo() const { return text("logo"); }
QString SettingStore::taxNumber() const { return text("tax_number"); }
QString SettingStore::commercialRegister() const { return text("commercial_register"); }
QString SettingStore::address() const { return text("address"); }
QString SettingStore::phone() const { return text("phone"); }
QString SettingStore::mobile() const { return text("mobile"); }

QJsonObject SettingStore::invoiceOptions() const
{
    const QJsonObject stored = jsonObject("invoice_options");
    const QJsonObject &defaults = DEFAULT_INVOICE_OPTIONS();

    QJsonObject columns = overlay(objectEntry(defaults, "columns"), objectEntry(stored, "columns"));
    if (!allowSku())
        columns.insert("sku", false);
    if (!allowBarcode())
        columns.insert("barcode", false);

    QJsonObject info = overlay(objectEntry(defaults, "info"), objectEntry(stored, "info"));
    if (!allowDelivery())
        info.insert("delivery", false);
    if (!allowShift())
        info.insert("shift_number", false);

    QJsonObject totals = overlay(objectEntry(defaults, "totals"), objectEntry(stored, "totals"));
    if (!allowTax())
        totals.insert("tax", false);
    if (!allowPaymentDeferred())
        totals.insert("previous_balance", false);

    QJsonObject labels = objectEntry(stored, "labels");
    if (labels.contains(QLatin1String("Paid")) && !labels.contains(QLatin1String("Amount Paid")))
        labels.insert("Amount Paid", labels.value(QLatin1String("Paid")));

    const QJsonValue printMode = stored.value(QLatin1String("print_mode"));
    const QString mode = printMode.isString() ? printMode.toString() : printMode.toVariant().toString();
    const QString layout = stored.value(QLatin1String("details_layout")).toString();
    const QJsonValue footer = stored.value(QLatin1String("footer_message"));
    auto present = [&](const char *key) {
        return stored.contains(QLatin1String(key)) ? stored.value(QLatin1String(key)) : QJsonValue(QString(""));
    };

    QJsonObject result;
    result.insert("print_mode", mode.isEmpty() ? QStringLiteral("preview") : mode);
    result.insert("details_layout",
                  layout == QLatin1String("one") || layout == QLatin1String("two") ? layout : QStringLiteral("two"));
    result.insert("footer_message", footer.isString() ? footer.toString() : QString(""));
    result.insert("printer_name", present("printer_name"));
    result.insert("bt_address", present("bt_address"));
    result.insert("bt_name", present("bt_name"));
    result.insert("fields", overlay(objectEntry(defaults, "fields"), objectEntry(stored, "fields")));
    result.insert("info", info);
    result.insert("columns", columns);
    result.insert("totals", totals);
    result.insert("labels", labels);
    return result;
}

QJsonObject SettingStore::labelOptions() const
{
    return overlay(DEFAULT_LABEL_OPTIONS(), jsonObject("label_options"));
}

QString SettingStore::catalogDesign() const
{
    const QString design = text("catalog_design");
    return CATALOG_DESIGNS().contains(design) ? design : QStringLiteral("image_grid");
}

QJsonObject SettingStore::catalogOptionsRaw() const
{
    return overlay(DEFAULT_CATALOG_OPTIONS(), jsonObject("catalog_options"));
}

QJsonObject SettingStore::catalogOptions() const
{
    QJsonObject options = catalogOptionsRaw();
    const QString design = catalogDesign();
    const bool hasImage = design == QLatin1String("image_grid") || design == QLatin1String("photo_showcase");
    const bool hasDescription = hasImage || design == QLatin1String("column_list");
    const bool hasBrand = design == QLatin1String("photo_showcase");
    if (!hasImage)
        options.insert("show_image", false);
    if (!hasDescription)
        options.insert("show_description", false);
    if (!hasBrand || !allowBrand())
        options.insert("show_brand", false);
    if (!allowSku() && !allowBarcode())
        options.insert("show_code", false);
    if (!allowCategory())
        options.insert("group_by_category", false);
    return options;
}

QJsonObject SettingStore::numberPrefixes() const
{
    return overlay(DEFAULT_NUMBER_PREFIXES(), jsonObject("number_prefixes"));
}

int SettingStore::numberPadStart() const { return countAtLeast("number_pad_start", 0, numbering::DEFAULT_NUMBER_PAD); }

ShortcutBindings SettingStore::keyboardShortcuts() const
{
    return shortcuts::effectiveBindings(jsonObject("keyboard_shortcuts"));
}

bool SettingStore::allowShift() const { return flag("allow_shift"); }

QString SettingStore::defaultProductType() const
{
    const QString type = text("default_product_type");
    static const QStringList known{QStringLiteral("single"), QStringLiteral("variation"), QStringLiteral("combo")};
    return known.contains(type) ? type : QStringLiteral("single");
}

QString SettingStore::variationDisplay() const
{
    const QString display = text("variation_display");
    return display == QLatin1String("groups") ? display : QStringLiteral("single");
}

bool SettingStore::allowCategory() const { return flag("allow_category"); }
bool SettingStore::allowUnits() const { return flag("allow_units"); }
bool SettingStore::allowBrand() const { return flag("allow_brand"); }
bool SettingStore::allowVariationAttribute() const { return flag("allow_variation_attribute"); }
bool SettingStore::allowWarranty() const { return flag("allow_warranty"); }
bool SettingStore::allowModifier() const { return flag("allow_modifier"); }
bool SettingStore::allowTables() const { return flag("allow_tables"); }
bool SettingStore::allowBranches() const { return flag("allow_branches"); }
bool SettingStore::allowBarcode() const { return flag("allow_barcode"); }
bool SettingStore::allowSku() const { return flag("allow_sku"); }
bool SettingStore::allowBarcodeScan() const { return flag("allow_barcode_scan"); }
bool SettingStore::allowStock() const { return flag("allow_stock"); }
bool SettingStore::allowExpiry() const { return flag("allow_expiry"); }
bool SettingStore::allowPaymentCash() const { return flag("allow_payment_cash"); }
bool SettingStore::allowPaymentCard() const { return flag("allow_payment_card"); }
bool SettingStore::allowPaymentTransfer() const { return flag("allow_payment_transfer"); }
bool SettingStore::allowPaymentDeferred() const { return flag("allow_payment_deferred"); }
bool SettingStore::allowTax() const { return flag("allow_tax"); }

std::optional<double> SettingStore::defaultTaxRateId() const
{
    const QVariant value = m_values.value(QStringLiteral("default_tax_rate_id"));
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return std::nullopt;
    const double number = num::fromValue(value, std::numeric_limits<double>::quiet_NaN());
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

int SettingStore::priceIncludesTax() const
{
    return m_values.value(QStringLiteral("price_includes_tax")).toDouble() == 0.0 ? 0 : 1;
}

bool SettingStore::allowDigitalScale() const { return flag("allow_digital_scale"); }
bool SettingStore::allowCategoryPrinter() const { return flag("allow_category_printer"); }
bool SettingStore::allowDelivery() const { return flag("allow_delivery"); }
bool SettingStore::allowMarketers() const { return flag("allow_marketers"); }
bool SettingStore::allowRepresentatives() const { return flag("allow_representatives"); }

QString SettingStore::mapProvider() const
{
    return text("map_provider") == QLatin1String("google") && !googleMapsApiKey().isEmpty() ? QStringLiteral("google")
                                                                                           : QStringLiteral("osm");
}

QString SettingStore::googleMapsApiKey() const { return text("google_maps_api_key").trimmed(); }
bool SettingStore::allowPartners() const { return flag("allow_partners"); }
bool SettingStore::allowEditInvoiceDate() const { return flag("allow_edit_invoice_date"); }
bool SettingStore::allowLastCustomerPrice() const { return flag("allow_last_customer_price"); }
bool SettingStore::allowPosCreateProduct() const { return flag("allow_pos_create_product"); }
bool SettingStore::allowWholesalePrice() const { return flag("allow_wholesale_price"); }
bool SettingStore::allowInstallmentPlans() const { return flag("allow_installment_plans"); }

double SettingStore::fractionStep() const
{
    const double step = m_values.value(QStringLiteral("fraction_step")).toDouble();
    return FRACTION_STEPS().contains(step) ? step : 0.25;
}

bool SettingStore::allowWhatsapp() const { return flag("allow_whatsapp"); }
bool SettingStore::whatsappAutoSend() const { return flag("whatsapp_auto_send"); }

QString SettingStore::whatsappCountryCode() const
{
    QString digits;
    for (const QChar c : text("whatsapp_country_code"))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

QString SettingStore::whatsappMessage() const { return text("whatsapp_message"); }
QString SettingStore::whatsappBrowserPath() const { return text("whatsapp_browser_path").trimmed(); }

bool SettingStore::allowBackups() const
{
    return flag("allow_backups") && m_hasPermission && m_hasPermission(QStringLiteral("backups.list"));
}

bool SettingStore::autoBackup() const { return allowBackups() && flag("auto_backup"); }

QString SettingStore::backupSchedule() const
{
    const QString schedule = text("backup_schedule");
    return schedule == QLatin1String("weekly") || schedule == QLatin1String("monthly") ? schedule
                                                                                       : QStringLiteral("daily");
}

QString SettingStore::backupTime() const
{
    static const QRegularExpression time(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    const QString value = text("backup_time");
    return time.match(value).hasMatch() ? value : QStringLiteral("02:00");
}

int SettingStore::backupRetentionDaily() const { return countAtLeast("backup_retention_daily", 1, 30); }
int SettingStore::backupRetentionWeekly() const { return countAtLeast("backup_retention_weekly", 1, 12); }
int SettingStore::backupRetentionMonthly() const { return countAtLeast("backup_retention_monthly", 1, 12); }

int SettingStore::backupRetention() const
{
    const QString schedule = backupSchedule();
    if (schedule == QLatin1String("weekly"))
        return backupRetentionWeekly();
    if (schedule == QLatin1String("monthly"))
        return backupRetentionMonthly();
    return backupRetentionDaily();
}

int SettingStore::backupRetryAttempts() const { return countAtLeast("backup_retry_attempts", 1, 3); }
bool SettingStore::isOnboarded() const { return flag("onboarded"); }
QString SettingStore::businessCategory() const { return text("business_category"); }
