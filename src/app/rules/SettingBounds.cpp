/*
 * Holds the limits of each setting, by its key. Keys with a numeric range are found through
 * count(); the rest are texts limited by textLength(). requireFits() hands a text value to the
 * shared stored-text check, while broken() tests a setting's text and returns the rule it breaks,
 * or none, without throwing.
 */
#include "app/rules/SettingBounds.h"

#include "app/i18n/Translator.h"
#include "app/rules/StoredText.h"

#include <QHash>
#include <QLocale>
#include <QSet>

namespace {

// The logo is an image data URL; the option records are JSON texts.
constexpr int PictureLength = 1024 * 1024;
constexpr int TextLength = 256 * 1024;

// Shared by textLength() and title(): a key listed here gets both the short name limit and a title
// of its own.
const QSet<QString> &names()
{
    static const QSet<QString> keys{"store_name", "currency",     "tax_number",           "commercial_register",
                                    "phone",      "mobile",       "whatsapp_country_code", "business_category",
                                    "invoice_design", "catalog_design", "default_product_type", "variation_display",
                                    "map_provider", "backup_schedule", "backup_time"};
    return keys;
}

} // namespace

std::optional<SettingBounds::Count> SettingBounds::count(const QString &key)
{
    static const QHash<QString, Count> counts{
        // The company settings offer 0 to 4 digits, the numbering page widths of 1 to 10.
        {"rounding_digits", {0, 4, 2}},
        {"number_pad_start", {0, 10, 5}},
        {"backup_retention_daily", {1, 10000, 30}},
        {"backup_retention_weekly", {1, 10000, 12}},
        {"backup_retention_monthly", {1, 10000, 12}},
        {"backup_retry_attempts", {1, 100, 3}},
    };
    // None means that the key has no numeric range, and broken() then measures its length instead.
    const auto it = counts.constFind(key);
    return it == counts.constEnd() ? std::nullopt : std::optional<Count>(*it);
}

int SettingBounds::textLength(const QString &key)
{
    if (names().contains(key))
        return storedtext::NAME_LENGTH;
    if (key == QLatin1String("address"))
        return storedtext::LABEL_LENGTH;
    if (key == QLatin1String("logo"))
        return PictureLength;
    // Unknown keys land here too, so every key has some limit.
    return TextLength;
}

QString SettingBounds::title(const QString &key)
{
    // Address and logo have limits of their own and are not in names(), so they are named here;
    // other keys share the general title "Value".
    return names().contains(key) || key == QLatin1String("address") || key == QLatin1String("logo")
               ? storedtext::columnTitle(key)
               : t(QStringLiteral("Value"));
}

void SettingBounds::requireFits(const QString &key, const QVariant &value)
{
    // Only texts are measured; numbers, booleans and null variants of other types pass without a
    // check.
    if (value.typeId() == QMetaType::QString)
        storedtext::requireFits(title(key), value, textLength(key));
}

std::optional<FigureRule::Broken> SettingBounds::broken(const QString &key, const QString &value)
{
    // A key with a range is judged as a number alone; its text length is not looked at.
    if (const std::optional<Count> range = count(key)) {
        // A count the getter reads: text that is no number falls back as it always has; a
        // number outside the range is one no settings page writes.
        const std::optional<double> number = FigureRule::read(value);
        if (!number)
            return std::nullopt;
        if (*number < range->min)
            return FigureRule::Broken{tr_key("validate.min.numeric"), {{QStringLiteral("min"), range->min}}};
        // Compares with max + 1 so that a fraction above the maximum still passes: for
        // rounding_digits, with a maximum of 4, 4.7 is accepted and 5 is refused. The minimum has
        // no such margin, so -0.5 is refused.
        if (*number >= range->max + 1)
            return FigureRule::Broken{tr_key("validate.max.numeric"), {{QStringLiteral("max"), range->max}}};
        return std::nullopt;
    }
    // Counts whole code points, not QString's 16-bit units, so an emoji outside the basic plane
    // counts as one character instead of two.
    if (value.toUcs4().size() > textLength(key))
        return FigureRule::Broken{tr_key("validate.max.string"), {{QStringLiteral("max"), textLength(key)}}};
    return std::nullopt;
}
