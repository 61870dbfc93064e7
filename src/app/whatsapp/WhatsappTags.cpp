/*
 * Turns the state texts of the bridge, the account and a message log row into a label key and a
 * severity. The three functions do not depend on each other and keep no changing state, and each
 * ends in a default, so an unexpected text still yields a tag.
 */
#include "app/whatsapp/WhatsappTags.h"

#include "app/data/WhatsappMessageStatus.h"
#include "app/whatsapp/WhatsappProfile.h"

#include <QHash>

WhatsappTag WhatsappTag::service(bool supported, const QString &bridge)
{
    // Checked before the bridge state, so "running" on an unsupported host still gives
    // "Unsupported".
    if (!supported)
        return {QStringLiteral("Unsupported"), QStringLiteral("secondary")};
    if (bridge == QLatin1String("running"))
        return {QStringLiteral("Service Running"), QStringLiteral("success")};
    if (bridge == QLatin1String("starting"))
        return {QStringLiteral("Service Starting"), QStringLiteral("warn")};
    if (bridge == QLatin1String("error"))
        return {QStringLiteral("Service Error"), QStringLiteral("danger")};
    return {QStringLiteral("Service Stopped"), QStringLiteral("secondary")};
}

WhatsappTag WhatsappTag::account(const WhatsappProfile &profile)
{
    // Built on the first call and then shared, since it holds nothing specific to one profile.
    static const QHash<QString, WhatsappTag> tags{
        {QStringLiteral("starting"), {QStringLiteral("Starting"), QStringLiteral("warn")}},
        {QStringLiteral("qr"), {QStringLiteral("Scan QR Code"), QStringLiteral("info")}},
        {QStringLiteral("authenticated"), {QStringLiteral("Syncing"), QStringLiteral("warn")}},
        {QStringLiteral("ready"), {QStringLiteral("Connected"), QStringLiteral("success")}},
        {QStringLiteral("disconnected"), {QStringLiteral("Disconnected"), QStringLiteral("secondary")}},
        {QStringLiteral("auth_failure"), {QStringLiteral("Authentication Failed"), QStringLiteral("danger")}},
        {QStringLiteral("error"), {QStringLiteral("Error"), QStringLiteral("danger")}},
    };
    const auto tag = tags.constFind(profile.state);
    if (tag != tags.constEnd())
        return *tag;
    // States outside the table, such as "idle", are told apart by the linked flag: linked gives
    // "Disconnected", otherwise "Not Linked".
    return {profile.linked ? QStringLiteral("Disconnected") : QStringLiteral("Not Linked"), QStringLiteral("secondary")};
}

WhatsappTag WhatsappTag::messageStatus(const QString &status)
{
    if (status == storedText(WhatsappMessageStatus::Sent))
        return {QStringLiteral("Sent"), QStringLiteral("success")};
    if (status == storedText(WhatsappMessageStatus::Failed))
        return {QStringLiteral("Failed"), QStringLiteral("danger")};
    // Any status that is neither sent nor failed counts as pending, including an unknown text.
    return {QStringLiteral("Pending"), QStringLiteral("warn")};
}
