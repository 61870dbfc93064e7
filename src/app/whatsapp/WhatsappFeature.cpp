/*
 * Decides whether WhatsApp can be used, from a process-wide build flag and the kind of host.
 */
#include "app/whatsapp/WhatsappFeature.h"

#include "host/HostBridge.h"

#include <atomic>

namespace {

std::atomic<bool> &builtFlag()
{
    static std::atomic<bool> flag{bool(QUVENDA_WHATSAPP_BUILT)};
    return flag;
}

} // namespace

bool WhatsappFeature::built()
{
    return builtFlag();
}

void WhatsappFeature::setBuilt(bool built)
{
    builtFlag() = built;
}

bool WhatsappFeature::supported()
{
    return unsupportedReason().isEmpty();
}

QString WhatsappFeature::unsupportedReason()
{
    // Checked first, so outside the native host the answer is "android" whatever the build flag
    // says.
    if (!HostBridge::isNativeHost())
        return QStringLiteral("android");
    if (!built())
        return QStringLiteral("not_built");
    return {};
}
