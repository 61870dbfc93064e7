#pragma once

#include <QString>

// Whether WhatsApp invoices exist here: built in (the build option, which tests may switch)
// and running inside the native host.
class WhatsappFeature
{
public:
    static bool built();
    // Tests switch the build setting; the program never does.
    static void setBuilt(bool built);
    static bool supported();
    // "android" outside the native host, "not_built" when the build leaves it out, else empty.
    static QString unsupportedReason();
};
