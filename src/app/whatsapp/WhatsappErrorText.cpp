/*
 * Chooses the translated text a user reads for a failed WhatsApp action. The code and message of
 * an AppError go to forCode, which answers the codes it knows with a fixed sentence and ignores
 * the message. Failures of the host's own commands arrive with the general code "error", so they
 * fall through to hostText, which recognises them by their wording.
 */
#include "app/whatsapp/WhatsappErrorText.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"

namespace {

// The host's fixed texts for a bridge that cannot start or take a line, most ending in a
// value of their own (paths, the system's reason): read in the user's language by their
// fixed part, with the value kept as it came.
QString hostText(const QString &message)
{
    struct Fixed
    {
        const char *start;
        const char *end;
        const char *key;
        // Name of the placeholder in key; null when the text carries no value, and then the whole
        // message must match.
        const char *value;
    };
    // Built once, so it holds keys and not translations; t runs at each call.
    static const Fixed fixed[] = {
        {"WhatsApp bridge files are missing (", ")", tr_key("WhatsApp bridge files are missing ({files})"), "files"},
        {"failed to start the WhatsApp bridge: ", "", tr_key("failed to start the WhatsApp bridge: {reason}"), "reason"},
        {"failed to write to the WhatsApp bridge: ", "", tr_key("failed to write to the WhatsApp bridge: {reason}"), "reason"},
        {"cannot create the folder ", "", tr_key("cannot create the folder {folder}"), "folder"},
        {"WhatsApp bridge is not running", "", tr_key("WhatsApp bridge is not running"), nullptr},
    };
    for (const Fixed &text : fixed) {
        const QLatin1String start(text.start);
        const QLatin1String end(text.end);
        if (!text.value && message == start)
            return t(QString::fromLatin1(text.key));
        // The middle is the value: "cannot create the folder /data" gives folder "/data". The size
        // check keeps its length from going negative when start and end would overlap.
        if (text.value && message.startsWith(start) && message.endsWith(end) && message.size() >= start.size() + end.size())
            return t(QString::fromLatin1(text.key),
                     {{QString::fromLatin1(text.value), message.mid(start.size(), message.size() - start.size() - end.size())}});
    }
    // An unknown text serves as its own key.
    return t(message);
}

} // namespace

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
    return hostText(message);
}

QString WhatsappErrorText::of(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppError *>(&error))
        return forCode(app->code(), app->message());
    return QString::fromUtf8(error.what());
}
