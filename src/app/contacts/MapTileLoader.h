#pragma once

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QTimer;

// What a tile map fetches, apart from how it is drawn: the tiles of the open tile servers
// ("osm") or of the key provider ("google", which first opens a session for the key and
// language), kept in a memory cache shared by every map and a disk cache whose keys drop
// the address's query. Each start() begins a new render; an answer for an older render is
// dropped. A key the provider refused stays refused until the settings hold another.
class MapTileLoader : public QObject
{
    Q_OBJECT
public:
    explicit MapTileLoader(QObject *parent = nullptr);

    // The settings' provider, key and language. A new key is tried afresh even when the
    // one before it was refused.
    void setProvider(const QString &provider, const QString &key, const QString &language);
    QString provider() const { return m_provider; }
    QString key() const { return m_key; }
    bool isKeyProvider() const;

    // A new render: forgets the tiles in flight and the failures counted.
    void restart();
    enum class Readiness { Ready, NeedsSession, KeyRefused };
    // Whether this render's tiles can be asked for now: the open servers' always, the key
    // provider's once a session for the key and language is kept.
    Readiness readiness();
    // Opens the key provider's session for this render: `ready()` or `failed()` follows
    // (`failed()` at once when the address may not be reached).
    void openSession();
    // The render failed: no session wait and no tiles in flight any more.
    void halt();
    int render() const { return m_render; }
    int loadedTiles() const { return m_loadedTiles; }

    // The tile when it is in memory; otherwise null, and it is fetched (`tileLoaded()` then).
    const QImage *tile(int z, int x, int y);

    // Test seams: the tile addresses and which hosts may be reached (default: the
    // configuration's allowed hosts), and a fresh start (no tiles, keys or sessions kept).
    static void setTileTemplates(const QString &tileUrl, const QString &keyTileUrl, const QString &keySessionUrl);
    static void setUrlFilter(std::function<bool(const QUrl &)> allow);
    static void resetShared();
    // A fetched tile's image: none for bytes that are no image, or an image larger than a
    // tile (refused from its header, before it is decoded).
    static QImage decodeTile(const QByteArray &bytes);
    // The bytes of the decoded tiles kept in memory, and the most kept.
    static qsizetype cachedTileBytes();
    static qsizetype tileCacheLimit();
    // An address without its query, for messages and logs: the key travels in it.
    static QString withoutQueries(const QString &text);

signals:
    void ready();
    // "osm-tiles", "google-auth" or "google-load", with the network's message (may be empty).
    void failed(const QString &kind, const QString &message);
    void tileLoaded();

private:
    void fail(int render, const QString &kind, const QString &message);
    void countFailure(int render, const QString &message);
    QString tileKey(int z, int x, int y) const;
    QUrl tileUrl(int z, int x, int y) const;
    void request(int z, int x, int y);
    static QNetworkAccessManager &network();
    static bool allowed(const QUrl &url);

    QString m_provider = QStringLiteral("osm");
    QString m_key;
    QString m_language = QStringLiteral("en");
    QString m_session;
    int m_render = 0;
    int m_failures = 0;
    int m_loadedTiles = 0;
    QSet<QString> m_pending;
    QTimer *m_sessionTimer = nullptr;
};
