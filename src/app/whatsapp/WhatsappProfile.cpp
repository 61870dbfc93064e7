/*
 * Reads the bridge's JSON record of a login into plain fields, starting from the idle record so
 * that an empty object gives an idle, unlinked profile.
 */
#include "app/whatsapp/WhatsappProfile.h"

WhatsappProfile WhatsappProfile::idle(const QString &profile)
{
    WhatsappProfile record;
    record.profile = profile;
    return record;
}

WhatsappProfile WhatsappProfile::fromJson(const QString &profile, const QJsonObject &record)
{
    // The name inside the record wins over the one passed in.
    WhatsappProfile status = idle(record.value(QStringLiteral("profile")).toString(profile));
    status.state = record.value(QStringLiteral("state")).toString(status.state);
    status.linked = record.value(QStringLiteral("linked")).toBool();
    const QJsonObject info = record.value(QStringLiteral("info")).toObject();
    status.hasInfo = !info.isEmpty();
    // Goes through QVariant so that the value may be a JSON number as well as a string.
    status.number = info.value(QStringLiteral("number")).toVariant().toString();
    status.pushname = info.value(QStringLiteral("pushname")).toString();
    status.qr = record.value(QStringLiteral("qr")).toString();
    status.error = record.value(QStringLiteral("error")).toString();
    status.setLoading(record.value(QStringLiteral("loading")).toObject());
    return status;
}

void WhatsappProfile::setLoading(const QJsonObject &loading)
{
    // An empty object clears all three loading fields.
    hasLoading = !loading.isEmpty();
    loadingMessage = loading.value(QStringLiteral("message")).toString();
    const QJsonValue percent = loading.value(QStringLiteral("percent"));
    // A percent of 0 stays 0; a missing or non-numeric one gives -1.
    loadingPercent = percent.isDouble() ? percent.toDouble() : -1;
}
