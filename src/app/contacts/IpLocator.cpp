/*
 * Finds an approximate position by asking up to two web services in turn and keeps the last
 * success in one cache shared by all instances. locate answers from the cache while it is fresh;
 * otherwise ask sends a request, parse reads the reply, and a failure moves on to the next index.
 * Failures are not cached, so the next call asks again.
 */
#include "app/contacts/IpLocator.h"

#include "app/contacts/LocationRules.h"
#include "app/core/Clock.h"
#include "host/HostBridge.h"
#include "host/config/AppConfig.h"
#include "host/services/HttpService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {

struct Cached
{
    std::optional<TrackedLocation> location;
    qint64 at = 0;
};

Cached &cache()
{
    static Cached kept;
    return kept;
}

qint64 nowMs()
{
    return Clock::current().now().toMSecsSinceEpoch();
}

} // namespace

IpLocator::IpLocator(HttpService *http, QStringList baseUrls, QObject *parent)
    : QObject(parent), m_http(http), m_baseUrls(std::move(baseUrls))
{
    if (!m_http)
        if (HostBridge *bridge = HostBridge::current())
            m_http = bridge->service<HttpService>();
    if (m_baseUrls.isEmpty())
        m_baseUrls = AppConfig::get().geolocationServices;
}

void IpLocator::resetCache()
{
    cache() = {};
}

QString IpLocator::requestUrl(const QString &base, int index)
{
    // All trailing slashes go first, so a base ending in "//" still gets exactly one before
    // "json/".
    QString root = base;
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + (index == 0 ? QStringLiteral("/json/") : QStringLiteral("/"));
}

std::optional<TrackedLocation> IpLocator::parse(const QByteArray &body)
{
    // A body that is not a JSON object gives an empty object, whose missing values fail the number
    // test below; coordinates sent as text fail it too.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue lat = object.value(QStringLiteral("latitude"));
    const QJsonValue lng = object.value(QStringLiteral("longitude"));
    if (!lat.isDouble() || !lng.isDouble() || !LocationRules::isValidCoordinates(lat.toDouble(), lng.toDouble()))
        return std::nullopt;
    return TrackedLocation{lat.toDouble(), lng.toDouble(), LocationRules::kIpAccuracyMetres, QStringLiteral("ip")};
}

void IpLocator::locate(Done done)
{
    const Cached &kept = cache();
    if (kept.location && nowMs() - kept.at < LocationRules::kIpCacheMs) {
        // A cached position is reported before locate returns, so callers must be ready for an
        // immediate answer.
        done(kept.location);
        return;
    }
    // The callback is shared because it passes from one request's continuation to the next.
    ask(0, std::make_shared<Done>(std::move(done)));
}

void IpLocator::ask(int index, const std::shared_ptr<Done> &done)
{
    // Ends the chain with no position when there is no HTTP service or no address left.
    if (!m_http || index >= std::min<qsizetype>(2, m_baseUrls.size())) {
        (*done)(std::nullopt);
        return;
    }
    HttpRequest request;
    request.url = QUrl(requestUrl(m_baseUrls.at(index), index));
    request.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    request.timeoutMs = LocationRules::kIpTimeoutMs;
    QPointer<IpLocator> self(this);
    // If the locator is destroyed while a request is running, the callback is not called.
    m_http->fetch(request).then(this, [self, index, done](const HttpResponse &response) {
        if (!self)
            return;
        const std::optional<TrackedLocation> found =
            response.ok() && response.status >= 200 && response.status < 300 ? parse(response.body) : std::nullopt;
        if (found) {
            cache() = {found, nowMs()};
            (*done)(found);
            return;
        }
        self->ask(index + 1, done);
    });
}
