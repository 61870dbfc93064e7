#pragma once

#include <QString>

// The screen font: Cairo, embedded as resources under ":/fonts". When it is missing the
// system font stays in use, so the application still starts.
class AppFonts
{
public:
    // Registers the embedded Cairo files once; the family name, or empty when none loaded.
    static QString loadCairo();
    // Cairo when it loaded, else the default family of the platform.
    static QString screenFamily();
};
