/*
 * Checks an offer form, prepares it for storing and tells where an offer stands in time. The check
 * collects errors instead of stopping at the first, each with the field it belongs to, a message
 * key and the values for that message. Which fields count depends on the offer's kind, and the
 * limits of a figure come from the rule of its stored column. Preparing a form reports nothing: it
 * blanks what the kind does not use and turns unreadable dates into null, so the check has to come
 * first for the user to hear of them. All date handling goes through one reader, so the parts
 * agree on what counts as a date.
 */
#include "app/offers/OfferFormRules.h"

#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/offers/OfferKinds.h"
#include "app/rules/DateRule.h"
#include "app/rules/FigureRule.h"
#include "app/rules/Formatting.h"
#include "app/rules/StoredFigures.h"

#include <algorithm>

#include <cmath>
#include <limits>

namespace offers {

namespace {

// A form number, or NaN when empty or not a number.
double formNumber(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    // NaN as the fallback keeps "not a number" apart from a real 0, which the callers judge by
    // their own rules.
    return num::fromValue(value, std::numeric_limits<double>::quiet_NaN());
}

bool positive(const QVariant &value)
{
    const double n = formNumber(value);
    // The finite test also refuses infinity, which would pass the comparison with 0.
    return std::isfinite(n) && n > 0;
}

// Reads a date in whichever type the form holds it: a plain date becomes the first moment of that
// day, and text is parsed. Blank text gives an invalid QDateTime, which the callers take as "no
// date".
QDateTime formDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? QDateTime() : parseDateTime(text);
}

OfferFormError required(const QString &field, const QString &label)
{
    return {field, QStringLiteral("validate.required"), {{"field", label}}};
}

} // namespace

// Starting values for a new offer, under the same names OfferForm::values() uses. The reward type
// and discount kind start filled, so a kind that uses them has a choice from the outset.
QVariantMap newOfferForm()
{
    return {{"name", QString()},
            {"offer_type", QString::fromLatin1(kind::PercentageDiscount)},
            {"value", QVariant()},
            {"max_discount", QVariant()},
            {"min_quantity", QVariant()},
            {"min_amount", QVariant()},
            {"buy_quantity", QVariant()},
            {"get_quantity", QVariant()},
            {"get_product_id", QVariant()},
            {"reward_type", QStringLiteral("free")},
            {"reward_value", QVariant()},
            {"bundle_price", QVariant()},
            {"discount_kind", QStringLiteral("percentage")},
            {"coupon_code", QString()},
            {"tiers", QVariantList()},
            {"starts_at", QVariant()},
            {"ends_at", QVariant()},
            {"is_active", 1},
            {"branch_ids", QVariantList()}};
}

QList<OfferFormError> checkOfferForm(const OfferForm &offer)
{
    // The rules go by field name (a kind's fields, a column's figure rule): every name of the
    // form is present, and a misspelt one is a checked read's fault.
    const CheckedMap form = offer.values();
    QList<OfferFormError> errors;
    const QString type = normalizeOfferType(form.value("offer_type").toString());
    const auto has = [&](const char *field) { return kindHasField(type, QLatin1String(field)); };
    // The figure rule of the stored column, for this offer's kind (a percentage or an amount).
    const StoredFigures::Sibling sibling = [&](const char *column) { return form.value(QLatin1String(column)).toString(); };
    // Tests one value against the rule of its stored column and returns the first break, if there
    // is one. The rule may depend on other fields of the same row: by default these are read from
    // the form, while a tier passes its own table and row, so its own discount type decides. Pass
    // only fields StoredFigures knows in that table, since the column is used directly.
    const auto figureError = [&](const char *field, const QVariant &value, const QString &table = QStringLiteral("offers"),
                                 const StoredFigures::Sibling &row = {}) -> std::optional<OfferFormError> {
        const std::optional<StoredFigures::Column> column = StoredFigures::of(table, QLatin1String(field), row ? row : sibling);
        const std::optional<FigureRule::Broken> broken = column->rule.broken(QLatin1String(column->title), value);
        if (!broken)
            return std::nullopt;
        return OfferFormError{QLatin1String(field), QLatin1String(broken->key), broken->values};
    };
    // A field the kind needs: above 0 and within its column's rule.
    const auto requirePositive = [&](const char *field, const char *label) {
        // Blank, zero, negative and non-numeric input all end as "required"; the column rule is
        // asked only after that, so a field gets one error at most.
        const QVariant value = form.value(QLatin1String(field));
        if (!positive(value))
            errors << required(QLatin1String(field), QLatin1String(label));
        else if (const auto error = figureError(field, value))
            errors << *error;
    };
    // A field the kind may leave blank: when filled, within its column's rule.
    const auto optionalFigure = [&](const char *field) {
        const QVariant value = form.value(QLatin1String(field));
        // A value left in a field the kind does not use is ignored here, and writtenOfferValues
        // later blanks it.
        if (has(field) && !FigureRule::isBlank(value))
            if (const auto error = figureError(field, value))
                errors << *error;
    };

    if (form.value("name").toString().trimmed().isEmpty())
        errors << required("name", "Offer Name");

    const bool valued = type == QLatin1String(kind::PercentageDiscount) || type == QLatin1String(kind::FixedDiscount) ||
                        type == QLatin1String(kind::FixedPrice) || type == QLatin1String(kind::SpendXGetDiscount) ||
                        type == QLatin1String(kind::Coupon);
    if (valued) {
        const double value = formNumber(form.value("value"));
        // The value is a percentage either by kind or by the form's discount_kind. With
        // discount_kind "percentage", 120 gets the 100% message; with another discount kind it
        // goes on to the column rule.
        const bool percent = type == QLatin1String(kind::PercentageDiscount) ||
                             (has("discount_kind") && form.value("discount_kind").toString() == QLatin1String("percentage"));
        if (!std::isfinite(value) || value <= 0)
            errors << OfferFormError{"value", "Each offer needs a valid value.", {}};
        else if (percent && value > 100)
            errors << OfferFormError{"value", "A percentage offer cannot exceed 100%.", {}};
        else if (const auto error = figureError("value", form.value("value")))
            errors << *error;
    }
    optionalFigure("max_discount");
    if (has("buy_quantity"))
        requirePositive("buy_quantity", "Buy Quantity");
    if (has("get_quantity"))
        requirePositive("get_quantity", "Get Quantity");
    if (has("bundle_price"))
        requirePositive("bundle_price", "Bundle Price");
    // The minimum amount is the threshold of a spend offer, so that kind cannot do without it;
    // elsewhere it is an optional condition.
    if (type == QLatin1String(kind::SpendXGetDiscount))
        requirePositive("min_amount", "Minimum Spend");
    else
        optionalFigure("min_amount");
    if (has("get_product_id")) {
        const double product = formNumber(form.value("get_product_id"));
        // Written as !(product > 0) so that NaN, from a blank field, is refused too. An id must be
        // whole, so 12.5 fails, and must not pass 2^53, up to which a double holds every whole
        // number exactly.
        if (!(product > 0) || product != std::floor(product) || product > 9007199254740992.0)
            errors << required("get_product_id", "Reward Product");
    }
    if (has("reward_type")) {
        const QString reward = form.value("reward_type").toString();
        // An empty reward type counts as free, and a free reward needs no value.
        if (!reward.isEmpty() && reward != QLatin1String("free")) {
            if (!positive(form.value("reward_value")))
                errors << required("reward_value", "Reward");
            else if (const auto error = figureError("reward_value", form.value("reward_value")))
                errors << *error;
        }
    }
    if (has("coupon_code") && form.value("coupon_code").toString().trimmed().isEmpty())
        errors << required("coupon_code", "Coupon Code");
    if (has("tiers")) {
        bool any = false;
        QList<double> minimums;
        for (const QVariant &entry : form.value("tiers").toList()) {
            const QVariantMap tier = entry.toMap();
            const QVariant discount = tier.value("discount_value");
            // A tier without a discount is no tier (the form's empty row); any other is checked whole.
            const std::optional<double> read = FigureRule::read(discount);
            // Zero is skipped here and a blank just below. Input that is neither, such as text
            // that does not read as a number, goes on to the column rule and is reported.
            if (read && *read == 0)
                continue;
            if (FigureRule::isBlank(discount))
                continue;
            const StoredFigures::Sibling tierRow = [&](const char *column) {
                return tier.value(QLatin1String(column)).toString();
            };
            if (const auto error = figureError("discount_value", discount, QStringLiteral("offer_tiers"), tierRow)) {
                // The error is filed under "tiers" instead of the column's name, because the form
                // has one field for the whole list; the test after the loop relies on that name
                // too.
                errors << OfferFormError{"tiers", error->key, error->params};
                continue;
            }
            const QVariant minimum = tier.value("min_quantity");
            if (FigureRule::isBlank(minimum)) {
                errors << OfferFormError{"tiers", "validate.required", {{"field", "Minimum Quantity"}}};
                continue;
            }
            if (const auto error = figureError("min_quantity", minimum, QStringLiteral("offer_tiers"), tierRow)) {
                errors << OfferFormError{"tiers", error->key, error->params};
                continue;
            }
            const double at = *FigureRule::read(minimum);
            // Minimums are compared as numbers, so "5" and "5.0" clash. With tiers at 5, 10 and 5
            // the third is refused, and the first two stand.
            if (minimums.contains(at)) {
                errors << OfferFormError{"tiers", "Two tiers cannot start at the same quantity.", {}};
                continue;
            }
            minimums << at;
            any = true;
        }
        // The "add at least one" message is for a list with nothing filled in. If the only tier
        // was refused for its discount, that error is already there and this one stays out.
        const bool refused = std::any_of(errors.cbegin(), errors.cend(),
                                         [](const OfferFormError &error) { return error.field == QLatin1String("tiers"); });
        if (!any && !refused)
            errors << OfferFormError{"tiers", "Add at least one tier with a discount value.", {}};
    }
    // A date that is given must be one: text that reads as no day is refused, not taken as "no date".
    const auto dateError = [&](const char *field, const char *label) {
        const QVariant value = form.value(QLatin1String(field));
        if (FigureRule::isBlank(value))
            return;
        const QDateTime when = formDateTime(value);
        // Both end days of the allowed range are themselves accepted.
        if (!when.isValid() || when.date() < DateRule::first() || when.date() > DateRule::last())
            errors << OfferFormError{QLatin1String(field), "validate.date",
                                     {{"field", QLatin1String(label)},
                                      {"min", DateRule::first().toString(Qt::ISODate)},
                                      {"max", DateRule::last().toString(Qt::ISODate)}}};
    };
    dateError("starts_at", "Starts At");
    dateError("ends_at", "Ends At");
    const QDateTime starts = formDateTime(form.value("starts_at"));
    const QDateTime ends = formDateTime(form.value("ends_at"));
    // The order is tested only when both dates can be read; an offer may end at the very moment it
    // starts.
    if (starts.isValid() && ends.isValid() && ends < starts)
        errors << OfferFormError{"ends_at", "The offer end date must be after the start date.", {}};
    return errors;
}

// Gives the text form of a date for storing, or null. Unreadable text becomes null as well,
// without an error; checkOfferForm is what reports it.
QVariant storedDateTime(const QVariant &value)
{
    const QDateTime when = formDateTime(value);
    return when.isValid() ? QVariant(stamp::localDateTime(when)) : QVariant();
}

// Builds the form as it is to be stored: name trimmed, active flag reduced to 0 or 1, dates as
// stored text, and only the fields of the offer's kind filled.
OfferForm writtenOfferValues(const OfferForm &offer)
{
    const CheckedMap form = offer.values();
    const QString type = form.value("offer_type").toString();
    QVariantMap written{{"name", form.value("name").toString().trimmed()},
                        {"offer_type", type},
                        {"is_active", num::fromValue(form.value("is_active"), 1) != 0 ? 1 : 0},
                        {"starts_at", storedDateTime(form.value("starts_at"))},
                        {"ends_at", storedDateTime(form.value("ends_at"))}};
    static const char *const fields[] = {"value",        "max_discount",   "min_quantity", "min_amount",
                                         "buy_quantity", "get_quantity",   "get_product_id", "reward_type",
                                         "reward_value", "bundle_price",   "discount_kind", "coupon_code"};
    // Fields outside the kind are written as null instead of being left out, so a bundle price
    // typed before the kind was changed does not stay with the offer.
    for (const char *field : fields)
        written.insert(field, kindHasField(type, QLatin1String(field)) ? form.value(field) : QVariant());
    const QString reward = written.value("reward_type").toString();
    if (reward.isEmpty() || reward == QLatin1String("free"))
        written.insert("reward_value", QVariant());
    written.insert("tiers", isTieredOffer(type) ? form.value("tiers").toList() : QVariantList());
    written.insert("branch_ids", form.value("branch_ids").toList());
    // Reading with EveryField makes a column forgotten in the map above a fault instead of a
    // silent blank; min_quantity alone is read leniently.
    return OfferForm::fromValues(CheckedMap(written, QStringLiteral("the written offer")),
                                 OfferForm::Reads::EveryField);
}

// The order of the tests decides: inactive wins over any date, and expired over scheduled. Both
// limits belong to the offer, so at exactly its start or end moment it is live. An offer from the
// 1st to the 10th is scheduled before the 1st and expired after the 10th's stored time.
OfferStatus offerStatus(const CheckedMap &offer, const QDateTime &now)
{
    if (num::fromValue(offer.value("is_active")) != 1)
        return OfferStatus::Inactive;
    // An open offer may leave its dates out.
    const QDateTime ends = formDateTime(offer.valueOr("ends_at"));
    if (ends.isValid() && ends < now)
        return OfferStatus::Expired;
    const QDateTime starts = formDateTime(offer.valueOr("starts_at"));
    if (starts.isValid() && starts > now)
        return OfferStatus::Scheduled;
    return OfferStatus::Live;
}

QString offerStatusKey(OfferStatus status)
{
    switch (status) {
    case OfferStatus::Inactive:
        return QStringLiteral("Inactive");
    case OfferStatus::Expired:
        return QStringLiteral("Expired");
    case OfferStatus::Scheduled:
        return QStringLiteral("Scheduled");
    case OfferStatus::Live:
        break;
    }
    // Live is returned after the switch, so every path gives a key.
    return QStringLiteral("Live");
}

} // namespace offers
