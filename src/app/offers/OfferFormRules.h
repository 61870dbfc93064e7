#pragma once

#include "host/sql/CheckedMap.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

// The rules of the offer form, apart from the widgets: what a form must hold before it is
// saved and which values are written for its kind. A form is a map of the offer's field
// names (name, offer_type, value, max_discount, min_amount, buy_quantity, get_quantity,
// get_product_id, reward_type, reward_value, bundle_price, discount_kind, coupon_code, tiers
// (a list of {min_quantity, discount_type, discount_value}), starts_at, ends_at (QDateTime or
// text), is_active, branch_ids).
namespace offers {

// One refusal: the field it belongs to, the message key and its parameters. A parameter
// "field" holds the message key of the field's label, translated where it is shown.
struct OfferFormError
{
    QString field;
    QString key;
    QVariantMap params;
};

// The defaults of a new offer.
QVariantMap newOfferForm();

// Everything that stops a save, in form order; uniqueness is the store's check.
QList<OfferFormError> checkOfferForm(const CheckedMap &form);

// The values written for the form's kind: name, type, active state and dates always (dates
// as "yyyy-MM-dd HH:mm:ss" or null); every other field only when the kind lists it, else
// null; reward_value only for a reward that is not free. Tiers and branches are passed on.
QVariantMap writtenOfferValues(const CheckedMap &form);

// A date-time of the form as stored, or null.
QVariant storedDateTime(const QVariant &value);

// The list's Status column.
enum class OfferStatus { Inactive, Expired, Scheduled, Live };
OfferStatus offerStatus(const QVariantMap &offer, const QDateTime &now);
// "Inactive", "Expired", "Scheduled", "Live" (message keys).
QString offerStatusKey(OfferStatus status);

} // namespace offers
