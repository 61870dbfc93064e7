#pragma once

#include "app/contacts/TrackedLocation.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class HttpService;

// The fallback position from public IP-geolocation services: the first base URL at
// "/json/", then the second at "/", each a GET asking for JSON and aborted after 6 s; the
// first answer with valid numeric `latitude` and `longitude` wins (accuracy 25 km, source
// "ip"). A result is kept for 30 minutes for the whole run, across sign-outs.
class IpLocator : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<TrackedLocation>)>;

    // `http` null: the host's HTTP part (HostBridge); `baseUrls` empty: the configuration's.
    explicit IpLocator(HttpService *http = nullptr, QStringList baseUrls = {}, QObject *parent = nullptr);

    void locate(Done done);

    // The request URL of the service at `index` (0: "/json/", 1: "/").
    static QString requestUrl(const QString &base, int index);
    static std::optional<TrackedLocation> parse(const QByteArray &body);
    // Forgets the kept result (tests).
    static void resetCache();

private:
    void ask(int index, const std::shared_ptr<Done> &done);

    HttpService *m_http;
    QStringList m_baseUrls;
};
