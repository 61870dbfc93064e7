/*
 * Strips the query from the address on the way into the disk cache, so that lookups, inserts,
 * updates and removals agree on one key per tile.
 */
#include "app/contacts/TileDiskCache.h"

#include <QUrlQuery>

QUrl TileDiskCache::keyOf(const QUrl &url)
{
    QUrl key = url;
    key.setQuery(QString());
    return key;
}

QNetworkCacheMetaData TileDiskCache::metaData(const QUrl &url)
{
    QNetworkCacheMetaData data = QNetworkDiskCache::metaData(keyOf(url));
    // The caller gets back the address it asked for. A miss is left untouched, because setting a
    // url would make the empty metadata count as valid.
    if (data.isValid())
        data.setUrl(url);
    return data;
}

void TileDiskCache::updateMetaData(const QNetworkCacheMetaData &metaData)
{
    QNetworkCacheMetaData keyed = metaData;
    keyed.setUrl(keyOf(metaData.url()));
    QNetworkDiskCache::updateMetaData(keyed);
}

QIODevice *TileDiskCache::data(const QUrl &url)
{
    return QNetworkDiskCache::data(keyOf(url));
}

bool TileDiskCache::remove(const QUrl &url)
{
    return QNetworkDiskCache::remove(keyOf(url));
}

QIODevice *TileDiskCache::prepare(const QNetworkCacheMetaData &metaData)
{
    QNetworkCacheMetaData keyed = metaData;
    keyed.setUrl(keyOf(metaData.url()));
    return QNetworkDiskCache::prepare(keyed);
}
