#pragma once

#include "app/offers/CartPromotions.h"

#include <QString>

#include <functional>

// The cashier's text of an offer hint, money formatted by `money`.
QString tillHintText(const offers::CartHint &hint, const std::function<QString(double)> &money);
