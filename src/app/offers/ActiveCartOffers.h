#pragma once

#include "app/offers/CartOffer.h"
#include "app/offers/OfferBranch.h"

#include <QList>
#include <QString>

namespace offers {

// The offers of the six cart kinds valid at `now` (empty: the current local time) in the
// branch, ascending by id, each with its products and reward product.
QList<CartOffer> loadActiveCartOffers(const QString &now = {}, const OfferBranch &branch = OfferBranch::active());

} // namespace offers
