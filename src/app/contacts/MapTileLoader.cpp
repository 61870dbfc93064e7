/*
 * Fetches, decodes and keeps map tiles, with the network manager, tile cache, sessions and refused
 * key shared by all loaders. A map restarts the loader and asks for its readiness; the key
 * provider may first need openSession, whose reply stores a session. After that, tile() answers
 * from memory or starts a request whose reply fills the cache and emits tileLoaded. Each request
 * remembers the render it began in, so a late reply can still fill the shared stores but leaves
 * the newer render's counters and signals alone.
 */
#include "app/contacts/MapTileLoader.h"

#include "app/contacts/TileDiskCache.h"
#include "app/contacts/WebMercator.h"
#include "app/i18n/Translator.h"
#include "host/config/AppConfig.h"

#include <QAbstractNetworkCache>
#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QHash>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace {

constexpr int kTileFailuresBeforeError = 4;
constexpr int kKeyLoadTimeoutMs = 15000;
// The decoded tiles kept, by their bytes: a screenful at every zoom the maps show, and a
// few hundred of the usual tiles. Kept by count, a few crafted huge tiles took gigabytes.
constexpr qsizetype kTileCacheBytes = 64LL * 1024 * 1024;

// What every map of the run shares: the addresses, the refused key, the sessions and the
// tiles already fetched.
struct Shared
{
    // Runs at the first call of shared(), so that is when the addresses are taken from the
    // configuration; later changes come through setTileTemplates.
    Shared()
        : tileUrl(AppConfig::get().map_tileUrl), keyTileUrl(AppConfig::get().map_keyTileUrl),
          keySessionUrl(AppConfig::get().map_keySessionUrl)
    {
    }
    QString tileUrl;
    QString keyTileUrl;
    QString keySessionUrl;
    std::function<bool(const QUrl &)> allow;
    // Holds one key only: a newer refusal replaces the one before it.
    QString rejectedKey;
    QHash<QString, QString> sessions; // key + language -> session
    // Each entry's cost is its size in bytes, and the cache owns the images. A 256 by 256 image at
    // 4 bytes a pixel costs 262144, so 256 of them fill the limit.
    QCache<QString, QImage> tiles{kTileCacheBytes};
    QNetworkAccessManager *network = nullptr;
};

Shared &shared()
{
    static Shared s;
    return s;
}

QString userAgent()
{
    return AppConfig::get().productName + QLatin1Char('/') + AppConfig::get().version;
}

} // namespace

MapTileLoader::MapTileLoader(QObject *parent) : QObject(parent), m_sessionTimer(new QTimer(this))
{
    m_sessionTimer->setSingleShot(true);
}

void MapTileLoader::setProvider(const QString &provider, const QString &key, const QString &language)
{
    // Has to run before m_key is overwritten, as it compares the old key with both the new one and
    // the refused one. Setting the same key again leaves the refusal in place.
    if (key != m_key && shared().rejectedKey == m_key)
        shared().rejectedKey.clear(); // a changed key is tried afresh
    m_provider = provider;
    m_key = key;
    m_language = language;
}

bool MapTileLoader::isKeyProvider() const
{
    return m_provider == QLatin1String("google");
}

void MapTileLoader::setTileTemplates(const QString &tileUrl, const QString &keyTileUrl, const QString &keySessionUrl)
{
    shared().tileUrl = tileUrl;
    shared().keyTileUrl = keyTileUrl;
    shared().keySessionUrl = keySessionUrl;
}

void MapTileLoader::setUrlFilter(std::function<bool(const QUrl &)> allow)
{
    shared().allow = std::move(allow);
}

void MapTileLoader::resetShared()
{
    shared().rejectedKey.clear();
    shared().sessions.clear();
    shared().tiles.clear();
    // network() creates the manager and its disk cache when there is none yet, so tiles left on
    // disk by an earlier run are cleared too.
    if (QAbstractNetworkCache *cache = network().cache())
        cache->clear();
}

bool MapTileLoader::allowed(const QUrl &url)
{
    // A filter that is set replaces the configuration's rule; the two are not combined.
    return shared().allow ? shared().allow(url) : AppConfig::get().allowsHttpUrl(url);
}

QString MapTileLoader::withoutQueries(const QString &text)
{
    // Group 1 keeps the scheme, host and path. The question mark and what follows are dropped up
    // to a space or a #, so the fragment and the rest of the message stay.
    static const QRegularExpression query(QStringLiteral("(\\b[a-zA-Z][a-zA-Z0-9+.-]*://[^\\s?#]*)\\?[^\\s#]*"));
    QString cleaned = text;
    cleaned.replace(query, QStringLiteral("\\1"));
    return cleaned;
}

QNetworkAccessManager &MapTileLoader::network()
{
    Shared &s = shared();
    if (!s.network) {
        // Owned by the application object, which must exist before the first request; the manager
        // then serves every loader of the run.
        s.network = new QNetworkAccessManager(QCoreApplication::instance());
        auto *cache = new TileDiskCache(s.network);
        cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/map-tiles"));
        cache->setMaximumCacheSize(64LL * 1024 * 1024);
        s.network->setCache(cache);
        s.network->setTransferTimeout(kKeyLoadTimeoutMs);
    }
    return *s.network;
}

void MapTileLoader::restart()
{
    // The new number makes replies still under way stale without aborting them. Clearing m_pending
    // lets this render ask for the same tiles again.
    ++m_render;
    m_sessionTimer->stop();
    m_failures = 0;
    m_loadedTiles = 0;
    m_pending.clear();
}

MapTileLoader::Readiness MapTileLoader::readiness()
{
    if (!isKeyProvider())
        return Readiness::Ready;
    // The test for an empty key matters: before any refusal rejectedKey is empty too, and a
    // missing key would count as refused.
    if (!m_key.isEmpty() && shared().rejectedKey == m_key)
        return Readiness::KeyRefused;
    const QString session = shared().sessions.value(m_key + QLatin1Char('|') + m_language);
    if (session.isEmpty())
        return Readiness::NeedsSession;
    // tileUrl builds addresses from m_session, so readiness() must run after a change of key or
    // language and before tiles are asked for.
    m_session = session;
    return Readiness::Ready;
}

void MapTileLoader::halt()
{
    m_sessionTimer->stop();
    m_pending.clear();
}

void MapTileLoader::fail(int render, const QString &kind, const QString &message)
{
    if (render == m_render)
        emit failed(kind, message);
}

// With no tile loaded, failures one to three are silent, and the fourth and later ones are
// reported. Once a tile has loaded, the counter is not even raised.
void MapTileLoader::countFailure(int render, const QString &message)
{
    // A few failures are tolerated before the first tile; none after one loaded.
    if (m_loadedTiles == 0 && ++m_failures >= kTileFailuresBeforeError)
        fail(render, isKeyProvider() ? QStringLiteral("google-load") : QStringLiteral("osm-tiles"), message);
}

void MapTileLoader::openSession()
{
    const int render = m_render;
    QString address = shared().keySessionUrl;
    // Encoded so that a character such as & or # in the key cannot change the structure of the
    // address.
    address.replace(QStringLiteral("{key}"), QString::fromLatin1(QUrl::toPercentEncoding(m_key)));
    const QUrl url(address);
    if (!allowed(url)) {
        fail(render, QStringLiteral("google-load"), QString());
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    const QByteArray body = QJsonDocument(QJsonObject{{"mapType", "roadmap"}, {"language", m_language},
                                                      {"region", m_language == QLatin1String("ar") ? "EG" : "US"}})
                                .toJson(QJsonDocument::Compact);
    QNetworkReply *reply = network().post(request, body);
    // Copies, because setProvider may change the members before the reply arrives, and the answer
    // must be stored under the key and language it was asked for.
    const QString key = m_key, language = m_language;
    // The timer is reused: without this, the timeout would also abort an earlier session request
    // that is still under way.
    disconnect(m_sessionTimer, nullptr, nullptr, nullptr);
    connect(m_sessionTimer, &QTimer::timeout, reply, [reply] { reply->abort(); });
    m_sessionTimer->start(kKeyLoadTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, render, key, language] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString session =
            QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("session")).toString();
        // Tested before the general error, because these statuses also set reply->error() and a
        // refused key would be reported as a plain load failure. The refusal is kept even when the
        // render is old.
        if (status == 400 || status == 401 || status == 403) {
            shared().rejectedKey = key;
            fail(render, QStringLiteral("google-auth"), QString());
            return;
        }
        // A body that is not the expected JSON gives an empty session and ends here as well. An
        // aborted request, such as one stopped by the timer, is reported without a message.
        if (reply->error() != QNetworkReply::NoError || session.isEmpty()) {
            fail(render, QStringLiteral("google-load"),
                 reply->error() == QNetworkReply::OperationCanceledError ? QString() : reply->errorString());
            return;
        }
        // Stored before the render check: the session still fits its key and language, so a later
        // readiness() can use it without another request.
        shared().sessions.insert(key + QLatin1Char('|') + language, session);
        if (render != m_render)
            return;
        // Only the current render may stop the timer, which could by now be guarding a newer
        // request.
        m_sessionTimer->stop();
        m_session = session;
        emit ready();
    });
}

QString MapTileLoader::tileKey(int z, int x, int y) const
{
    // Gives "osm/3/4/2" or "google/en/3/4/2": the language is part of the key only where it
    // changes the tile's picture, so the open servers' tiles are shared between languages.
    return m_provider + QLatin1Char('/') + (isKeyProvider() ? m_language + QLatin1Char('/') : QString()) +
           QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
}

QUrl MapTileLoader::tileUrl(int z, int x, int y) const
{
    const bool key = isKeyProvider();
    QString address = key ? shared().keyTileUrl : shared().tileUrl;
    address.replace(QStringLiteral("{z}"), QString::number(z))
        .replace(QStringLiteral("{x}"), QString::number(x))
        .replace(QStringLiteral("{y}"), QString::number(y));
    if (key) {
        address.replace(QStringLiteral("{session}"), QString::fromLatin1(QUrl::toPercentEncoding(m_session)));
        address.replace(QStringLiteral("{key}"), QString::fromLatin1(QUrl::toPercentEncoding(m_key)));
    }
    QUrl url(address);
    // The fragment is never sent; it keeps the two languages' tiles apart in the cache,
    // whose keys drop the query.
    if (key)
        url.setFragment(m_language);
    return url;
}

QImage MapTileLoader::decodeTile(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size the header gives, before anything is decoded: a tile is no larger than a
    // tile, and one that does not say how large it is cannot be bounded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > WebMercator::TileSize || size.height() > WebMercator::TileSize)
        return {};
    QImage image;
    // The decoded image is measured again, so the limit does not rest on the header alone.
    if (!reader.read(&image) || image.width() > WebMercator::TileSize || image.height() > WebMercator::TileSize)
        return {};
    return image;
}

qsizetype MapTileLoader::cachedTileBytes()
{
    return shared().tiles.totalCost();
}

qsizetype MapTileLoader::tileCacheLimit()
{
    return shared().tiles.maxCost();
}

const QImage *MapTileLoader::tile(int z, int x, int y)
{
    // The cache keeps ownership, and a later insert may evict the image, so the pointer is for
    // immediate use and must not be stored.
    if (const QImage *image = shared().tiles.object(tileKey(z, x, y)))
        return image;
    request(z, x, y);
    return nullptr;
}

void MapTileLoader::request(int z, int x, int y)
{
    const QString id = tileKey(z, x, y);
    // A map may ask for the same tile at each repaint; one request per render is enough.
    if (m_pending.contains(id) || shared().tiles.contains(id))
        return;
    const int render = m_render;
    const QUrl url = tileUrl(z, x, y);
    // Marked before the address is checked, so repeated calls cannot queue several failures for
    // one refused tile.
    m_pending.insert(id);
    if (!allowed(url)) {
        // Put off to the event loop so that failed() is not emitted from inside the caller's
        // tile() call.
        QTimer::singleShot(0, this, [this, render, id] {
            if (render != m_render)
                return;
            m_pending.remove(id);
            countFailure(render, t("The address is not allowed"));
        });
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    // A copy on disk is used even when it has expired; the network is asked only when there is
    // none.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply *reply = network().get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, render, id] {
        reply->deleteLater();
        const QByteArray bytes = reply->readAll();
        const QImage image = reply->error() == QNetworkReply::NoError ? decodeTile(bytes) : QImage();
        // Kept before the render check, since a good tile is of use to any map. The id was
        // captured with the request, so the image goes under the provider and language it was
        // fetched for.
        if (!image.isNull())
            shared().tiles.insert(id, new QImage(image), qMax<qsizetype>(image.sizeInBytes(), 1));
        if (render != m_render)
            return;
        // Removed on failure too, so the next tile() call for it makes a new attempt.
        m_pending.remove(id);
        if (!image.isNull()) {
            ++m_loadedTiles;
            emit tileLoaded();
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A refused key is reported at once, without the tolerance for ordinary failures. Status
        // 400 is not counted as a refusal here, unlike in openSession.
        if (isKeyProvider() && (status == 401 || status == 403)) {
            shared().rejectedKey = m_key;
            fail(render, QStringLiteral("google-auth"), QString());
            return;
        }
        countFailure(render, reply->errorString());
    });
}
