#pragma once

#include <QNetworkDiskCache>

// The tiles' disk cache, keyed by the tile address without its query: the key provider's
// key and session travel in the query and must never land in a file name or a cache index.
class TileDiskCache : public QNetworkDiskCache
{
    Q_OBJECT
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    static QUrl keyOf(const QUrl &url);

    QNetworkCacheMetaData metaData(const QUrl &url) override;
    void updateMetaData(const QNetworkCacheMetaData &metaData) override;
    QIODevice *data(const QUrl &url) override;
    bool remove(const QUrl &url) override;
    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override;
};
