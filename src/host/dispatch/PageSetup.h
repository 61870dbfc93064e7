#pragma once

#include <cmath>

// The optional page size of a silent invoice print, in millimetres, width first.
struct PageSetup
{
    double widthMm = 0;
    double heightMm = 0;

    // Only finite, positive sizes make a page; anything else would hand the printer a page
    // it cannot print (or Qt a size it silently replaces).
    bool isValid() const { return std::isfinite(widthMm) && std::isfinite(heightMm) && widthMm > 0 && heightMm > 0; }
    // Wider than high: printed in landscape on a page of the smaller by the larger side.
    bool isLandscape() const { return widthMm > heightMm; }
};
