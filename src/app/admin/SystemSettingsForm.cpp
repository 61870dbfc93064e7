/*
 * Holds an edited copy of the system settings between load and save. load fills the values,
 * prefixes, shortcuts and catalogue options from the store; the questions about what is shown and
 * which shortcuts clash are answered from that copy, so they follow unsaved edits. save refuses
 * clashing shortcuts, otherwise writes everything in one setMany call and reports what changed in
 * an Outcome. afterCommit takes that Outcome and starts or stops the services that depend on the
 * settings, so it has to come after save.
 */
#include "app/admin/SystemSettingsForm.h"

#include "app/admin/SystemSettingsCatalog.h"
#include "app/backups/AutoBackupService.h"
#include "app/i18n/Translator.h"
#include "app/rules/CatalogDesign.h"
#include "app/shell/MapDrawState.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/whatsapp/WhatsappStore.h"

#include <QJsonValue>

#include <cmath>

namespace {

// Switches are written as these texts, not as boolean values.
const QString On = QStringLiteral("true");
const QString Off = QStringLiteral("false");

// Every boolean the page edits.
const QStringList &switchKeys()
{
    // Built once from the catalogue, so a new Switch entry is loaded without a change here.
    static const QStringList keys = [] {
        QStringList list;
        for (const SystemSettingsCatalog::Entry &entry : SystemSettingsCatalog::entries()) {
            if (entry.kind == SystemSettingsCatalog::Kind::Switch)
                list << QLatin1String(entry.key);
        }
        return list;
    }();
    return keys;
}

// Whatever is stored other than "google", an empty value included, counts as "osm".
QString storedProvider(const SettingStore &settings)
{
    return settings.value(QStringLiteral("map_provider")).toString() == QLatin1String("google") ? QStringLiteral("google")
                                                                                              : QStringLiteral("osm");
}

} // namespace

// The rows serve as the list of what is saved as well: entriesToWrite writes one member of
// catalog_options for each.
const QList<SystemSettingsForm::CatalogOption> &SystemSettingsForm::CATALOG_OPTIONS()
{
    static const QList<CatalogOption> all{
        {"show_logo", "Store Logo"},      {"show_store_name", "Store Name"},   {"show_contact", "Contact Details"},
        {"show_date", "Print Date"},      {"show_image", "Product Image"},     {"show_description", "Description"},
        {"show_brand", "Brand"},          {"show_price", "Sale Price"},        {"show_code", "Product Code"},
        {"show_offer", "Offer Price"},    {"group_by_category", "Group by Category"},
    };
    return all;
}

void SystemSettingsForm::load(const SettingStore &settings, const Context &context)
{
    m_context = context;
    // Cleared first, so a second load leaves nothing from the earlier edits.
    m_values.clear();
    for (const QString &key : switchKeys())
        m_values.insert(key, settings.value(key).toBool());
    // Both keys are switches and were just filled by the loop. The store's own getters replace
    // those values, so these lines have to stay after it.
    m_values.insert(QStringLiteral("allow_backups"), settings.allowBackups());
    m_values.insert(QStringLiteral("auto_backup"), settings.autoBackup());
    m_values.insert(QStringLiteral("default_product_type"), settings.defaultProductType());
    m_values.insert(QStringLiteral("variation_display"), settings.variationDisplay());
    m_values.insert(QStringLiteral("fraction_step"), settings.fractionStep());
    const std::optional<double> rate = settings.defaultTaxRateId();
    // No default rate becomes a null value, which stays distinct from a rate with the id 0.
    m_values.insert(QStringLiteral("default_tax_rate_id"), rate ? QVariant(qint64(*rate)) : QVariant());
    m_values.insert(QStringLiteral("price_includes_tax"), settings.priceIncludesTax());
    m_values.insert(QStringLiteral("map_provider"), storedProvider(settings));
    m_values.insert(QStringLiteral("google_maps_api_key"), settings.googleMapsApiKey());
    m_values.insert(QStringLiteral("catalog_design"), settings.catalogDesign());
    m_values.insert(QStringLiteral("backup_schedule"), settings.backupSchedule());
    m_values.insert(QStringLiteral("backup_time"), settings.backupTime());
    m_values.insert(QStringLiteral("backup_retention_daily"), settings.backupRetentionDaily());
    m_values.insert(QStringLiteral("backup_retention_weekly"), settings.backupRetentionWeekly());
    m_values.insert(QStringLiteral("backup_retention_monthly"), settings.backupRetentionMonthly());
    m_values.insert(QStringLiteral("backup_retry_attempts"), settings.backupRetryAttempts());
    m_prefixes = settings.numberPrefixes();
    m_padStart = settings.numberPadStart();
    m_bindings = settings.keyboardShortcuts();
    m_catalogOptions = settings.catalogOptionsRaw();
    // Remembers the stored state apart from the edited switch. The Map section depends on this
    // copy, so turning representatives on in the form does not bring the section up until the
    // settings are saved and loaded again.
    m_storedRepresentatives = settings.allowRepresentatives();
}

// --- what is shown -----------------------------------------------------------------------

QStringList SystemSettingsForm::sectionsShown() const
{
    // Walks the catalogue and leaves out sections by context, so the navigation order is kept. The
    // search uses the same list and so finds nothing in a section that is left out.
    QStringList shown;
    for (const SystemSettingsCatalog::Section &section : SystemSettingsCatalog::sections()) {
        const QLatin1String key(section.key);
        if (key == QLatin1String("map") && (!m_storedRepresentatives || m_context.smallScreen))
            continue;
        if (key == QLatin1String("shortcuts") && m_context.smallScreen)
            continue;
        if (key == QLatin1String("backups") && !m_context.canListBackups)
            continue;
        shown << key;
    }
    return shown;
}

// A tab that is unknown or not shown falls back to "general", which none of the conditions above
// can drop. Asking for "backups" without the right to list them opens "general".
QString SystemSettingsForm::initialSection(const QString &tab) const
{
    return sectionsShown().contains(tab) ? tab : QStringLiteral("general");
}

// Decides by the edited values, so a dependent setting appears or goes as soon as its switch is
// flipped, before any save. It judges the setting alone, not whether its section is shown.
bool SystemSettingsForm::isShown(const QString &key) const
{
    if (key == QLatin1String("fraction_step"))
        return isOn(QStringLiteral("allow_units"));
    if (key == QLatin1String("default_tax_rate_id") || key == QLatin1String("price_includes_tax"))
        return isOn(QStringLiteral("allow_tax"));
    if (key == QLatin1String("google_maps_api_key"))
        return value(QStringLiteral("map_provider")).toString() == QLatin1String("google");
    if (key == QLatin1String("auto_backup"))
        return isOn(QStringLiteral("allow_backups"));
    // Both switches are tested because turning allow_backups off leaves the edited auto_backup as
    // it was. With backups off and auto_backup still on, these rows stay hidden.
    if (key == QLatin1String("backup_schedule") || key == QLatin1String("backup_time") || key == QLatin1String("backup_retention")
        || key == QLatin1String("backup_retry_attempts"))
        return isOn(QStringLiteral("allow_backups")) && isOn(QStringLiteral("auto_backup"));
    return true;
}

// --- numbering ---------------------------------------------------------------------------

QString SystemSettingsForm::paddingLabel(int pad)
{
    // Shows the width with a sample number: 4 gives "4 · 0007". A width of 1 leaves the plain "7".
    return QStringLiteral("%1 · %2").arg(pad).arg(QStringLiteral("7").rightJustified(pad, QLatin1Char('0')));
}

QString SystemSettingsForm::prefixSample(const QString &kind) const
{
    // With the prefix "INV-" and a padding of 5 this gives "INV-00007".
    return prefix(kind) + QStringLiteral("7").rightJustified(m_padStart, QLatin1Char('0'));
}

// --- shortcuts ---------------------------------------------------------------------------

QString SystemSettingsForm::binding(const QString &action) const
{
    // An action without an entry reads as an empty combination, the same as one that was cleared.
    for (const auto &[key, combo] : m_bindings) {
        if (key == action)
            return combo;
    }
    return {};
}

// Stores the combination first and then looks for a clash, so a clashing one stays in the form and
// the returned action serves as a warning; save is what refuses it. Returns the first other shown
// action with the same combination, or empty. An action that has no entry in the bindings is not
// added.
QString SystemSettingsForm::setBinding(const QString &action, const QString &combo)
{
    for (auto &entry : m_bindings) {
        if (entry.first == action)
            entry.second = combo;
    }
    const QString normal = shortcuts::normalizeShortcut(combo);
    // An empty combination clashes with nothing, so several actions can be left without a
    // shortcut.
    if (normal.isEmpty())
        return {};
    for (const QString &other : shownActions()) {
        if (other != action && shortcuts::normalizeShortcut(binding(other)) == normal)
            return other;
    }
    return {};
}

// Unknown actions are ignored. The clash that setBinding may report is dropped here, so a default
// already taken by another action shows up only through clashingActions.
void SystemSettingsForm::resetBinding(const QString &action)
{
    if (const ShortcutAction *known = shortcuts::actionByKey(action))
        setBinding(action, QLatin1String(known->defaultCombo));
}

bool SystemSettingsForm::differsFromDefault(const QString &action) const
{
    const ShortcutAction *known = shortcuts::actionByKey(action);
    // Both sides are normalised, so two spellings of the same combination do not count as a
    // difference.
    return known && shortcuts::normalizeShortcut(binding(action)) != shortcuts::normalizeShortcut(QString::fromUtf8(known->defaultCombo));
}

QStringList SystemSettingsForm::shownActions() const
{
    QStringList shown;
    for (const ShortcutAction &action : SHORTCUT_ACTIONS) {
        // An action tied to no feature is listed in any case; the others need their feature
        // switched on in the form. Hidden actions take no part in the clash tests, so they may
        // share a combination with a shown one.
        const QString feature = shortcuts::actionFeature(QLatin1String(action.key));
        if (feature.isEmpty() || isOn(feature))
            shown << QLatin1String(action.key);
    }
    return shown;
}

// Groups the shown actions by normalised combination and returns the members of every group larger
// than one. If two actions share F2 and a third has F4, the first two are returned. Any result
// here makes save refuse.
QSet<QString> SystemSettingsForm::clashingActions() const
{
    QHash<QString, QStringList> groups;
    for (const QString &action : shownActions()) {
        const QString normal = shortcuts::normalizeShortcut(binding(action));
        if (!normal.isEmpty())
            groups[normal] << action;
    }
    QSet<QString> clashing;
    for (const QStringList &group : std::as_const(groups)) {
        if (group.size() > 1)
            clashing.unite(QSet<QString>(group.begin(), group.end()));
    }
    return clashing;
}

// --- catalogue ---------------------------------------------------------------------------

bool SystemSettingsForm::isCatalogOptionShown(const QString &key) const
{
    // Conditions come from two sides: what the chosen design can print and which product features
    // are on. The brand needs both, while the code needs just one of SKU and barcode. Options not
    // named here are shown for every design.
    const CatalogDesign &design = findCatalogDesign(catalogDesign());
    if (key == QLatin1String("show_image"))
        return design.showsImage;
    if (key == QLatin1String("show_description"))
        return design.showsDescription;
    if (key == QLatin1String("show_brand"))
        return design.showsBrand && isOn(QStringLiteral("allow_brand"));
    if (key == QLatin1String("show_code"))
        return isOn(QStringLiteral("allow_sku")) || isOn(QStringLiteral("allow_barcode"));
    if (key == QLatin1String("group_by_category"))
        return isOn(QStringLiteral("allow_category"));
    return true;
}

QJsonObject SystemSettingsForm::effectiveCatalogOptions() const
{
    // The leading :: is needed, since the member of the same name would otherwise hide the free
    // function. The switches go by position: brand, SKU, barcode, category. The raw options are
    // passed in and stay as they are.
    return ::effectiveCatalogOptions(m_catalogOptions, catalogDesign(),
                                     {isOn(QStringLiteral("allow_brand")), isOn(QStringLiteral("allow_sku")),
                                      isOn(QStringLiteral("allow_barcode")), isOn(QStringLiteral("allow_category"))});
}

CatalogPreviewSource::Request SystemSettingsForm::previewRequest() const
{
    // Built from the edited values, so the preview shows the design and options before they are
    // saved.
    return {catalogDesign(), effectiveCatalogOptions(), isOn(QStringLiteral("allow_sku")), isOn(QStringLiteral("allow_barcode"))};
}

// --- search ------------------------------------------------------------------------------

QList<SystemSettingsForm::SearchResult> SystemSettingsForm::search(const QString &text) const
{
    const QString needle = text.trimmed().toLower();
    QList<SearchResult> results;
    // Every text contains the empty one, so without this a blank search would list all settings.
    if (needle.isEmpty())
        return results;
    const QStringList sections = sectionsShown();
    // Matches against the translated title and hint, so the user finds the words seen on the page.
    // The result carries the translated title.
    const auto consider = [&](const QString &cardId, const QString &section, const char *title, const char *hint) {
        const QString shownTitle = t(QString::fromUtf8(title));
        if (shownTitle.toLower().contains(needle) || t(QString::fromUtf8(hint)).toLower().contains(needle))
            results.append({cardId, section, shownTitle});
    };
    for (const QString &section : sections) {
        for (const SystemSettingsCatalog::Entry &entry : SystemSettingsCatalog::entriesOf(section)) {
            // Settings hidden by their switch are not found: with allow_tax off, the default tax
            // rate gives no result.
            if (isShown(QLatin1String(entry.key)))
                consider(QStringLiteral("set-") + QLatin1String(entry.key), section, entry.title, entry.hint);
        }
        // Prefixes are not catalogue entries, so they are added here, after the section's own
        // padding row.
        if (section == QLatin1String("numbering")) {
            for (const SystemSettingsCatalog::Prefix &prefix : SystemSettingsCatalog::prefixes())
                consider(QStringLiteral("set-prefix_") + QLatin1String(prefix.kind), section, prefix.title, prefix.hint);
        }
        if (section == QLatin1String("shortcuts")) {
            for (const QString &action : shownActions()) {
                const ShortcutAction *known = shortcuts::actionByKey(action);
                consider(QStringLiteral("set-shortcut_") + action, section, known->title, known->hint);
            }
        }
    }
    return results;
}

// --- saving ------------------------------------------------------------------------------

int SystemSettingsForm::countFrom(const QVariant &typed, int fallback, int maximum)
{
    // Turns typed input into a count from 1 to maximum. Blank, non-numeric or infinite input gives
    // the fallback, while a number out of range is moved to the nearest limit. With a fallback of
    // 30 and a maximum of 365, "" gives 30, "2.9" gives 2, "0" gives 1 and "400" gives 365.
    const QString text = typed.toString().trimmed();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (text.isEmpty() || !ok || !std::isfinite(number))
        return fallback;
    // The inner bound comes before the conversion because a double too large for an int has no
    // defined result: 1e12 becomes 1e9 first, then the maximum.
    return qBound(1, int(std::trunc(qBound(-1e9, number, 1e9))), maximum);
}

// Lists the keys to write, whether or not they were edited. The switches are named by hand, so one
// that is in the catalogue but not here would be loaded and shown, yet never saved. A key left out
// keeps its stored value, which the WhatsApp and backup conditions below make use of.
QList<QPair<QString, QVariant>> SystemSettingsForm::entriesToWrite(const SettingStore &settings) const
{
    QList<QPair<QString, QVariant>> entries;
    const auto flag = [&](const char *key) { entries.append({QLatin1String(key), isOn(QLatin1String(key)) ? On : Off}); };
    const auto text = [&](const char *key) { entries.append({QLatin1String(key), value(QLatin1String(key))}); };

    flag("allow_shift");
    text("default_product_type");
    text("variation_display");
    text("catalog_design");
    for (const char *key : {"allow_category", "allow_units", "allow_brand", "allow_variation_attribute", "allow_warranty",
                            "allow_modifier", "allow_tables", "allow_barcode", "allow_sku", "allow_barcode_scan", "allow_stock",
                            "allow_expiry", "allow_branches", "allow_payment_cash", "allow_payment_card",
                            "allow_payment_transfer", "allow_payment_deferred", "allow_tax", "allow_wholesale_price",
                            "allow_installment_plans"})
        flag(key);
    text("fraction_step");
    // Turning tax off also clears the stored default rate: the form may still hold one, but a null
    // is written.
    const QVariant rate = value(QStringLiteral("default_tax_rate_id"));
    entries.append({QStringLiteral("default_tax_rate_id"),
                    isOn(QStringLiteral("allow_tax")) && rate.isValid() && !rate.isNull() ? rate : QVariant()});
    entries.append({QStringLiteral("price_includes_tax"), value(QStringLiteral("price_includes_tax")).toInt() == 0 ? 0 : 1});
    for (const char *key : {"allow_digital_scale", "allow_category_printer", "allow_delivery", "allow_marketers", "allow_partners",
                            "allow_representatives"})
        flag(key);

    // The same two-way choice as storedProvider, so no third value can reach the store from here.
    entries.append({QStringLiteral("map_provider"),
                    value(QStringLiteral("map_provider")).toString() == QLatin1String("google") ? QStringLiteral("google")
                                                                                               : QStringLiteral("osm")});
    entries.append({QStringLiteral("google_maps_api_key"), value(QStringLiteral("google_maps_api_key")).toString().trimmed()});

    for (const char *key : {"allow_edit_invoice_date", "allow_last_customer_price", "allow_pos_create_product"})
        flag(key);

    // Where WhatsApp is not supported the key is left out, so saving there does not switch it off
    // for the installation.
    if (m_context.whatsappSupported)
        flag("allow_whatsapp");

    // A user without the right to list backups does not see these settings, so none of them is
    // written and the stored values stay.
    if (m_context.canListBackups) {
        const bool backups = isOn(QStringLiteral("allow_backups"));
        flag("allow_backups");
        // Automatic backups are saved as on only together with backups themselves. With
        // allow_backups off and auto_backup on in the form, "false" is written.
        entries.append({QStringLiteral("auto_backup"), backups && isOn(QStringLiteral("auto_backup")) ? On : Off});
        text("backup_schedule");
        text("backup_time");
        // Each count has its own fallback and limit: a blank daily count is saved as 30, and 400
        // as 365.
        entries.append({QStringLiteral("backup_retention_daily"), countFrom(value(QStringLiteral("backup_retention_daily")), 30, 365)});
        entries.append({QStringLiteral("backup_retention_weekly"), countFrom(value(QStringLiteral("backup_retention_weekly")), 12, 520)});
        entries.append(
            {QStringLiteral("backup_retention_monthly"), countFrom(value(QStringLiteral("backup_retention_monthly")), 12, 120)});
        entries.append({QStringLiteral("backup_retry_attempts"), countFrom(value(QStringLiteral("backup_retry_attempts")), 3, 10)});
    }

    // The object is built whole from the catalogue's kinds, not as a list of changes.
    QJsonObject prefixes;
    for (const SystemSettingsCatalog::Prefix &prefix : SystemSettingsCatalog::prefixes())
        prefixes.insert(QString::fromUtf8(prefix.kind), this->prefix(QLatin1String(prefix.kind)));
    entries.append({QStringLiteral("number_prefixes"), prefixes});
    entries.append({QStringLiteral("number_pad_start"), m_padStart});
    // Includes the shortcuts of hidden actions, so they are still there when the feature is
    // switched on again.
    QJsonObject bindings;
    for (const auto &[action, combo] : m_bindings)
        bindings.insert(action, combo);
    entries.append({QStringLiteral("keyboard_shortcuts"), bindings});
    // Options that the current design hides are written too, not the reduced set of
    // effectiveCatalogOptions, so a choice survives a change of design.
    QJsonObject options;
    for (const CatalogOption &option : CATALOG_OPTIONS())
        options.insert(QString::fromUtf8(option.key), catalogOption(QLatin1String(option.key)));
    entries.append({QStringLiteral("catalog_options"), options});
    Q_UNUSED(settings);
    return entries;
}

// The form itself is not changed by saving, so m_storedRepresentatives keeps the state of the last
// load.
SystemSettingsForm::Outcome SystemSettingsForm::save(SettingStore &settings) const
{
    Outcome outcome;
    // Tested before anything is written, so a refused save leaves the store untouched.
    if (!clashingActions().isEmpty()) {
        outcome.refused = true;
        return outcome;
    }
    // Compared before setMany, since afterwards the store would already hold the new values. The
    // typed key is trimmed as it is for writing, so added spaces do not count as a change.
    outcome.mapChanged = storedProvider(settings) != value(QStringLiteral("map_provider")).toString()
                         || settings.googleMapsApiKey() != value(QStringLiteral("google_maps_api_key")).toString().trimmed();
    const bool whatsappBefore = settings.allowWhatsapp();
    settings.setMany(entriesToWrite(settings));
    // Read back from the store, so it tells what is in force even where entriesToWrite left the
    // key out.
    outcome.whatsappOn = settings.allowWhatsapp();
    outcome.whatsappChanged = m_context.whatsappSupported && outcome.whatsappOn != whatsappBefore;
    // A changed provider or key asks for a reload only while MapDrawState reports a map with a key
    // provider.
    outcome.reloadMap = outcome.mapChanged && MapDrawState::keyProviderShown();
    return outcome;
}

// Each service has its own try block, so a failure of WhatsApp does not keep the backup check from
// running, and neither failure reaches the caller. A refused save wrote nothing, so there is
// nothing to follow up.
void SystemSettingsForm::afterCommit(PageSession &session, const Outcome &outcome)
{
    if (outcome.refused)
        return;
    if (outcome.whatsappChanged) {
        try {
            WhatsappStore &whatsapp = session.store<WhatsappStore>();
            if (outcome.whatsappOn)
                whatsapp.boot();
            else
                whatsapp.shutdown();
        } catch (...) {
            // The switch is saved; the bridge follows at the next start.
        }
    }
    // Runs after every save that was not refused, even when no backup setting was changed.
    try {
        session.store<AutoBackupService>().runIfDue();
    } catch (...) {
        // The schedule runs again at its next check.
    }
}
