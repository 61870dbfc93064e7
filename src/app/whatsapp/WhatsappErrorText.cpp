#include "app/whatsapp/WhatsappErrorText.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"

QString WhatsappErrorText::forCode(const QString &code, const QString &message)
{
    if (code == QLatin1String("not_on_whatsapp"))
        return t(QStringLiteral("This number is not registered on WhatsApp"));
    if (code == QLatin1String("not_linked") || code == QLatin1String("not_started") || code == QLatin1String("not_ready"))
        return t(QStringLiteral("WhatsApp is not linked on this device. Open Settings › WhatsApp and scan the QR code"));
    if (code == QLatin1String("browser_not_found"))
        return t(QStringLiteral("No Chrome or Edge installation was found on this computer"));
    if (code == QLatin1String("bad_phone"))
        return t(QStringLiteral("This customer has no valid mobile number"));
    if (code == QLatin1String("timeout"))
        return t(QStringLiteral("WhatsApp took too long to respond"));
    if (code == QLatin1String("bridge_exit") || code == QLatin1String("bridge_send"))
        return t(QStringLiteral("The WhatsApp service stopped unexpectedly"));
    return t(message);
}

QString WhatsappErrorText::of(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppError *>(&error))
        return forCode(app->code(), app->message());
    return QString::fromUtf8(error.what());
}
