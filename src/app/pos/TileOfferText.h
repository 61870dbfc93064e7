#pragma once

#include "app/offers/CartOffer.h"

#include <QList>
#include <QString>

#include <functional>

struct TillProduct;

// What the offer mark of a till tile says: the product's price offer, then every cart offer
// the product takes part in, joined by " • "; "Has an offer" when none can be named.
QString tileOfferText(const TillProduct &product, const QList<offers::CartOffer> &cartOffers,
                      const std::function<QString(double)> &money);
