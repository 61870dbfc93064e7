#pragma once

#include "app/offers/OfferForm.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

// The rules of the offer form (OfferForm), apart from the widgets: what a form must hold
// before it is saved and which values are written for its kind.
namespace offers {

// One refusal: the field it belongs to, the message key and its parameters. A parameter
// "field" holds the message key of the field's label, translated where it is shown.
struct OfferFormError
{
    QString field;
    QString key;
    QVariantMap params;
};

// The defaults of a new offer, by field name (OfferForm::fromValues reads them).
QVariantMap newOfferForm();

// Everything that stops a save, in form order; uniqueness is the store's check.
QList<OfferFormError> checkOfferForm(const OfferForm &offer);

// The values written for the form's kind: name, type, active state and dates always (dates
// as "yyyy-MM-dd HH:mm:ss" or null); every other field only when the kind lists it, else
// null; reward_value only for a reward that is not free. Tiers and branches are passed on.
OfferForm writtenOfferValues(const OfferForm &offer);

// A date-time of the form as stored, or null.
QVariant storedDateTime(const QVariant &value);

// The list's Status column.
enum class OfferStatus { Inactive, Expired, Scheduled, Live };
OfferStatus offerStatus(const CheckedMap &offer, const QDateTime &now);
// "Inactive", "Expired", "Scheduled", "Live" (message keys).
QString offerStatusKey(OfferStatus status);

} // namespace offers
