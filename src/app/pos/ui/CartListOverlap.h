#pragma once

// How far the cart list may lie over the cart footer in the two-panel wide layout. The list
// starts at the top of the cart body; at overlap 0 it ends where the footer begins (but is
// never shorter than 80 px), and dragging it down may cover all of the footer but its last
// 24 px, so the payment keys stay reachable.
class CartListOverlap
{
public:
    static constexpr int MIN_LIST = 80;
    static constexpr int FOOTER_KEPT = 24;

    CartListOverlap(int bodyHeight, int footerHeight);

    int base() const { return m_base; }
    int maxOverlap() const;
    int clamped(int overlap) const;
    // The list's height for a wanted overlap.
    int listHeight(int overlap) const { return m_base + clamped(overlap); }

private:
    int m_body;
    int m_base;
};
