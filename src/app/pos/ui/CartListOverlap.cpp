/*
 * Splits the cart body between list and footer: body 600 and footer 200 give base 400 and at most
 * 176 overlap.
 */
#include "app/pos/ui/CartListOverlap.h"

#include <algorithm>

CartListOverlap::CartListOverlap(int bodyHeight, int footerHeight)
    : m_body(bodyHeight), m_base(std::max(MIN_LIST, bodyHeight - footerHeight))
{
}

int CartListOverlap::maxOverlap() const
{
    return std::max(0, m_body - m_base - FOOTER_KEPT);
}

int CartListOverlap::clamped(int overlap) const
{
    return std::clamp(overlap, 0, maxOverlap());
}
