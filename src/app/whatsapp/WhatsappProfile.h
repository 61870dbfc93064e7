#pragma once

#include <QJsonObject>
#include <QString>

// The status of one WhatsApp login as the bridge last reported it.
struct WhatsappProfile
{
    QString profile;
    QString state = QStringLiteral("idle");   // idle, starting, qr, authenticated, ready, disconnected, auth_failure, error
    bool linked = false;
    QString number;                            // the linked number in international digits
    QString pushname;                          // the account's display name
    bool hasInfo = false;
    QString qr;                                // the code to scan (text, or an image data URL)
    QString error;
    bool hasLoading = false;
    QString loadingMessage;
    double loadingPercent = -1;                // < 0 when unknown

    // The record of a profile the bridge has not reported.
    static WhatsappProfile idle(const QString &profile);
    // A bridge record; missing fields take the idle defaults.
    static WhatsappProfile fromJson(const QString &profile, const QJsonObject &record);
    void setLoading(const QJsonObject &loading);

    bool isReady() const { return state == QLatin1String("ready"); }
};
