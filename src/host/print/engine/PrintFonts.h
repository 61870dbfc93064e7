#pragma once

#include <QString>

// The print font. Tajawal (regular and bold, compiled into the program as ":/fonts/...") is
// registered with the font database once, so that printed documents and bitmaps show the
// same Arabic letters on every machine, whatever fonts it has installed.
class PrintFonts
{
public:
    // Registers the faces on first use; safe from any thread, best called first on the GUI
    // thread. False when none loaded.
    static bool ensureRegistered();
    static QString family() { return QStringLiteral("Tajawal"); }
};
