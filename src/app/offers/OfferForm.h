#pragma once

#include "host/sql/CheckedMap.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

// One tier of a tiered offer.
struct OfferTierForm
{
    QVariant minQuantity;
    QString discountType;
    QVariant discountValue;
};

// What the offer form hands the store. Figures and dates stay as typed (text, a number, a
// QDateTime or null): the offer rules refuse what breaks them, whoever built the form.
struct OfferForm
{
    QString name;
    QString offerType;
    QVariant value;
    QVariant maxDiscount;
    QVariant minQuantity;
    QVariant minAmount;
    QVariant buyQuantity;
    QVariant getQuantity;
    QVariant getProductId;
    QVariant rewardType;
    QVariant rewardValue;
    QVariant bundlePrice;
    QVariant discountKind;
    QVariant couponCode;
    QList<OfferTierForm> tiers;
    QVariant startsAt;
    QVariant endsAt;
    QVariant isActive = 1;
    QVariantList branchIds;

    // How fromValues reads: every field of the offer dialog (`EveryField`: one it lacks is a
    // fault, reported as a checked read), or only those given (`GivenOnly`, the rest empty
    // and the offer active). The tiers' entries are read as given either way.
    enum class Reads { EveryField, GivenOnly };
    // From values named as the offers columns, plus `tiers` (a list of {min_quantity,
    // discount_type, discount_value}) and `branch_ids`.
    static OfferForm fromValues(const CheckedMap &values, Reads reads = Reads::GivenOnly);
    // The form by those names again, every one present: for the rules that go by a field's
    // name (which fields a kind has, a column's figure rule).
    CheckedMap values() const;
};
