/*
 * Keeps the settings in memory in two layers and serves typed reads from them. m_globals holds the
 * defaults with the settings table laid over them; m_values is the effective copy, where
 * branch-scoped keys take the value of the applied branch if it has one. A write passes the rights
 * and bounds checks, goes to the database, and only then updates both layers and emits changed.
 * The typed getters read m_values, and many replace an unusable stored value with a default, so
 * they can answer before the first load.
 */
#include "app/shell/SettingStore.h"
#include "app/rules/SettingBounds.h"

#include "app/rules/CatalogDesign.h"
#include "app/rules/SettingKeys.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/QueryBuilder.h"
#include "app/data/QuotedName.h"
#include "app/shell/SettingNumberSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Missing text, malformed JSON and JSON that is not an object all give an empty object, so callers
// can lay the result over defaults without checking it.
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
    // The merge is shallow: a nested object in `over` replaces the whole one in `base`. This is
    // why invoiceOptions merges its sections one by one.
    for (auto it = over.begin(); it != over.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// A missing entry or one of another type counts as empty, which leaves the defaults untouched in
// an overlay.
QJsonObject objectEntry(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isObject() ? value.toObject() : QJsonObject();
}


} // namespace

// --- life --------------------------------------------------------------------------------

SettingStore::SettingStore(PermissionCheck hasPermission, QObject *parent)
    : QObject(parent), m_hasPermission(std::move(hasPermission)),
      m_numberSettings(std::make_unique<SettingNumberSettings>(*this))
{
    // Both layers start from the defaults, so the getters have values to work with before load()
    // has run.
    for (const auto &[key, value] : SettingKeys::DEFAULT_SETTINGS())
        m_globals.insert(key, value);
    m_values = m_globals;
    // Installed once the defaults are in place, because document numbering reads this store
    // through the adapter.
    numbering::setNumberSettings(m_numberSettings.get());
}

SettingStore::~SettingStore()
{
    // The adapter belongs to this store and refers to it, so numbering must let go of it before
    // the members are destroyed.
    numbering::setNumberSettings(nullptr);
}

// --- loading and layering ----------------------------------------------------------------

void SettingStore::load(bool force)
{
    // A call made while a load is running returns at once, even a forced one, and sees the values
    // as they were before.
    if ((m_loaded && !force) || m_loading)
        return;
    m_loading = true;
    try {
        // Both names are reserved words on a server: quoted by the engine's rule.
        const SqlRows rows = QueryBuilder::table(QStringLiteral("settings"))
                                 .select({quoteName(QStringLiteral("key")), quoteName(QStringLiteral("value"))})
                                 .get();
        // The new map is built aside, so a failed query leaves the old values in place. Defaults
        // go in first and rows after them, so a stored value wins and a key without a row keeps
        // its default.
        QHash<QString, QVariant> result;
        result.reserve(int(SettingKeys::DEFAULT_SETTINGS().size() + rows.size()));
        for (const auto &[key, value] : SettingKeys::DEFAULT_SETTINGS())
            result.insert(key, value);
        for (const SqlRow &row : rows) {
            const QString key = row.value(0).toString();
            result.insert(key, SettingKeys::castSettingValue(key, row.value(1)));
        }
        m_globals = result;
        m_values = std::move(result);
        if (m_branchId)
            layerBranch(*m_branchId);
        // Set only after the branch layer has succeeded. If either query throws during a first
        // load, the store still counts as not loaded and the next call tries again.
        m_loaded = true;
    } catch (...) {
        // Left set, this flag would turn every later load into a no-op.
        m_loading = false;
        throw;
    }
    m_loading = false;
    emit changed();
}

void SettingStore::applyBranch(qint64 branchId)
{
    // Stored first because load() layers the branch by itself from this member. It also emits
    // changed, which is why the unloaded case returns right after it.
    m_branchId = branchId;
    if (!m_loaded) {
        load();
        return;
    }
    layerBranch(branchId);
    emit changed();
}

// Walks the list of branch-scoped keys rather than the rows found. A key without a row goes back
// to its global value: if branch 1 overrides a key and branch 2 does not, switching from 1 to 2
// removes the override. Rows for keys outside the list are ignored.
void SettingStore::layerBranch(qint64 branchId)
{
    const SqlRows rows = QueryBuilder::table(QStringLiteral("branch_settings"))
                             .select({quoteName(QStringLiteral("key")), quoteName(QStringLiteral("value"))})
                             .where(QStringLiteral("branch_id"), branchId)
                             .get();
    QHash<QString, QVariant> branchRows;
    for (const SqlRow &row : rows)
        branchRows.insert(row.value(0).toString(), row.value(1));
    for (const QString &key : SettingKeys::BRANCH_SCOPED_SETTINGS()) {
        const auto it = branchRows.constFind(key);
        m_values.insert(key, it != branchRows.constEnd() ? SettingKeys::castSettingValue(key, *it) : m_globals.value(key));
    }
}

// --- writing -----------------------------------------------------------------------------

void SettingStore::requireRightToWrite(const QString &key) const
{
    // One of the listed rights is enough. The write is refused when no permission check was given,
    // and also when the list is empty, since none_of is true for an empty range.
    const QStringList rights = SettingKeys::permissionsToWrite(key);
    if (!m_hasPermission || std::none_of(rights.begin(), rights.end(), m_hasPermission))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

// Returns the value cast back from its stored text, the same way loading casts it, so memory
// matches what a reload would give. It does not touch the layers itself, which lets setMany call
// it inside a transaction.
QVariant SettingStore::writeRow(const QString &key, const QVariant &value, const QString &now)
{
    const QVariant text = SettingKeys::storedText(value);
    if (SettingKeys::isBranchScoped(key)) {
        // With no branch applied, the row is written for branch 1.
        QueryBuilder::table(QStringLiteral("branch_settings"))
            .upsert({{"branch_id", m_branchId.value_or(1)}, {"key", key}, {"value", text}, {"updated_at", now}},
                    {QStringLiteral("branch_id"), QStringLiteral("key")});
    } else {
        QueryBuilder::table(QStringLiteral("settings"))
            .upsert({{"key", key}, {"value", text}, {"updated_at", now}}, {QStringLiteral("key")});
    }
    return SettingKeys::castSettingValue(key, text);
}

// A branch-scoped value stays out of m_globals; otherwise the next branch without a row of its own
// would inherit it.
void SettingStore::remember(const QString &key, const QVariant &cast)
{
    if (!SettingKeys::isBranchScoped(key))
        m_globals.insert(key, cast);
    m_values.insert(key, cast);
}

void SettingStore::set(const QString &key, const QVariant &value)
{
    requireRightToWrite(key);
    // The bounds are checked on the stored text, the same form that writeRow saves.
    SettingBounds::requireFits(key, SettingKeys::storedText(value));
    const QVariant cast = writeRow(key, value, stamp::nowLocal());
    remember(key, cast);
    emit changed();
}

void SettingStore::setMany(const QList<QPair<QString, QVariant>> &entries)
{
    if (entries.isEmpty())
        return;
    // All entries are checked before the transaction opens, so one refused key stops the whole
    // batch before anything is written.
    for (const auto &entry : entries) {
        requireRightToWrite(entry.first);
        SettingBounds::requireFits(entry.first, SettingKeys::storedText(entry.second));
    }
    const QString now = stamp::nowLocal();
    // The cast values are only collected here. Memory is updated after the transaction has
    // returned, because a rollback would not undo changes made to the two layers.
    const QList<QVariant> casts = QueryBuilder::transaction([&](QueuedConnection &) {
        QList<QVariant> written;
        written.reserve(entries.size());
        for (const auto &[key, value] : entries)
            written.append(writeRow(key, value, now));
        return written;
    });
    for (qsizetype i = 0; i < entries.size(); ++i)
        remember(entries.at(i).first, casts.at(i));
    // Emitted once for the whole batch, when all its values can already be read.
    emit changed();
}

// Each key goes through set(), so each needs its own right and emits changed. `onboarded` is
// written last: if an earlier key throws, the preset does not mark the shop as set up. An empty
// preset changes nothing at all.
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
        // Starts from the effective options, read after the system keys were written, so the
        // switches the preset has just set already shape the sections saved below.
        QJsonObject merged = invoiceOptions();
        static const QStringList nested{QStringLiteral("fields"), QStringLiteral("info"), QStringLiteral("columns"),
                                        QStringLiteral("totals")};
        for (auto it = given.begin(); it != given.end(); ++it) {
            // These four sections are merged entry by entry, while other keys are replaced whole.
            // A preset that gives only one column keeps the remaining columns as they are.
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

// Reads beneath the branch layer, so an override in the applied branch does not show here.
QVariant SettingStore::globalValue(const QString &key) const
{
    return m_globals.value(key);
}

// A missing key gives an invalid QVariant, which reads as false.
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

// The key must be one that SettingBounds::count knows, because its result is dereferenced straight
// away.
int SettingStore::count(const char *key) const
{
    // Outside its range a count falls back to its default, as one that is no number does.
    const SettingBounds::Count range = *SettingBounds::count(QLatin1String(key));
    const double value = num::fromValue(m_values.value(QLatin1String(key)), std::numeric_limits<double>::quiet_NaN());
    // The upper test allows for the fraction cut off below: with a maximum of 4, a stored 4.9
    // passes and becomes 4, while 5 gives the fallback. The lower test comes before the cut, so
    // with a minimum of 0 a stored -0.5 also gives the fallback.
    if (!std::isfinite(value) || value < range.min || value >= range.max + 1)
        return range.fallback;
    return int(std::trunc(value));
}

double SettingStore::round(const QVariant &value) const
{
    // NaN marks a value that is not a number, so that it and an infinity both end as 0.
    const double number = num::fromValue(value, std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(number))
        return 0;
    return num::roundHalfUp(number, roundingDigits());
}

int SettingStore::roundingDigits() const { return count("rounding_digits"); }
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

// Builds the complete object anew on each call, so callers find every section even when the stored
// one is partial or missing. Switches for features that are off are applied to the result, and the
// stored row stays as it is.
QJsonObject SettingStore::invoiceOptions() const
{
    const QJsonObject stored = jsonObject("invoice_options");
    const QJsonObject &defaults = SettingKeys::DEFAULT_INVOICE_OPTIONS();

    QJsonObject columns = overlay(objectEntry(defaults, "columns"), objectEntry(stored, "columns"));
    // Applied after the overlay so that the switch wins: with allow_sku off the column is false
    // even if it was saved as true. A switch that is on forces nothing, and the saved choice
    // stands. The info and totals sections below follow the same rule.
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

    // Labels have no defaults, so only stored ones are passed on. A text saved under "Paid" also
    // serves as "Amount Paid" unless that label has its own.
    QJsonObject labels = objectEntry(stored, "labels");
    if (labels.contains(QLatin1String("Paid")) && !labels.contains(QLatin1String("Amount Paid")))
        labels.insert("Amount Paid", labels.value(QLatin1String("Paid")));

    const QJsonValue printMode = stored.value(QLatin1String("print_mode"));
    // A mode saved as a number is turned into text, and a missing one comes out empty and becomes
    // "preview" below.
    const QString mode = printMode.isString() ? printMode.toString() : printMode.toVariant().toString();
    const QString layout = stored.value(QLatin1String("details_layout")).toString();
    const QJsonValue footer = stored.value(QLatin1String("footer_message"));
    // Passes a stored value on with its own type; only a missing key is replaced by text.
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
    return overlay(SettingKeys::DEFAULT_LABEL_OPTIONS(), jsonObject("label_options"));
}

QString SettingStore::catalogDesign() const
{
    const QString design = text("catalog_design");
    return SettingKeys::CATALOG_DESIGNS().contains(design) ? design : QStringLiteral("image_grid");
}

// Saved entries over the defaults, before the feature switches are taken into account.
QJsonObject SettingStore::catalogOptionsRaw() const
{
    return overlay(SettingKeys::DEFAULT_CATALOG_OPTIONS(), jsonObject("catalog_options"));
}

QJsonObject SettingStore::catalogOptions() const
{
    // The switches are matched by position, so their order here must follow the fields of the type
    // they fill.
    return effectiveCatalogOptions(catalogOptionsRaw(), catalogDesign(), {allowBrand(), allowSku(), allowBarcode(), allowCategory()});
}

QJsonObject SettingStore::numberPrefixes() const
{
    return overlay(SettingKeys::DEFAULT_NUMBER_PREFIXES(), jsonObject("number_prefixes"));
}

// Document numbering gets its padding from here too, through SettingNumberSettings.
int SettingStore::numberPadStart() const { return count("number_pad_start"); }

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

// A missing, null, empty or non-numeric value gives nullopt, so callers can tell having no default
// rate from an id of 0.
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
    // A missing value or text that is not a number converts to 0 and gives 0. Other numbers give
    // 1, so a stored 2 reads as 1.
    return m_values.value(QStringLiteral("price_includes_tax")).toDouble() == 0.0 ? 0 : 1;
}

bool SettingStore::allowDigitalScale() const { return flag("allow_digital_scale"); }
bool SettingStore::allowCategoryPrinter() const { return flag("allow_category_printer"); }
bool SettingStore::allowDelivery() const { return flag("allow_delivery"); }
bool SettingStore::allowMarketers() const { return flag("allow_marketers"); }
bool SettingStore::allowRepresentatives() const { return flag("allow_representatives"); }

QString SettingStore::mapProvider() const
{
    // Choosing "google" is not enough: without a key that is more than blanks, the result is
    // "osm".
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
    // The step must equal a listed one exactly; a missing or unlisted step becomes 0.25.
    return SettingKeys::FRACTION_STEPS().contains(step) ? step : 0.25;
}

bool SettingStore::allowWhatsapp() const { return flag("allow_whatsapp"); }
bool SettingStore::whatsappAutoSend() const { return flag("whatsapp_auto_send"); }

QString SettingStore::whatsappCountryCode() const
{
    // Keeps only the digits 0 to 9, so "+20" becomes "20". Leading zeros stay, and digits of other
    // scripts are dropped.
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
    // Depends on the user's rights as well as the switch, so the answer can differ between users.
    // Without a permission check it is false, and autoBackup is then false too.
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
    // Takes 00:00 to 23:59 with two-digit hours, so "9:30" falls back to "02:00".
    static const QRegularExpression time(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    const QString value = text("backup_time");
    return time.match(value).hasMatch() ? value : QStringLiteral("02:00");
}

int SettingStore::backupRetentionDaily() const { return count("backup_retention_daily"); }
int SettingStore::backupRetentionWeekly() const { return count("backup_retention_weekly"); }
int SettingStore::backupRetentionMonthly() const { return count("backup_retention_monthly"); }

int SettingStore::backupRetention() const
{
    // Uses the checked schedule, so an unknown one counts as daily here as well.
    const QString schedule = backupSchedule();
    if (schedule == QLatin1String("weekly"))
        return backupRetentionWeekly();
    if (schedule == QLatin1String("monthly"))
        return backupRetentionMonthly();
    return backupRetentionDaily();
}

int SettingStore::backupRetryAttempts() const { return count("backup_retry_attempts"); }
// While this is false, Router::guard sends administrators to `welcome`.
bool SettingStore::isOnboarded() const { return flag("onboarded"); }
QString SettingStore::businessCategory() const { return text("business_category"); }
