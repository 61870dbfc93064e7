#pragma once

// The optional page size of a silent invoice print, in millimetres. No range is enforced:
// the printer decides what it can do with zero or huge sizes.
struct PageSetup
{
    double widthMm = 0;
    double heightMm = 0;
};
