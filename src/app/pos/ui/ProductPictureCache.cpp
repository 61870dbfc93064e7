/*
 * Hands out scaled pictures without blocking the GUI thread. A miss in picture() starts a decode
 * on the thread pool, and the finished handler stores the pixmap and emits ready, after which a
 * new request finds it. The pending set and the generation counter are touched only on the
 * object's own thread.
 */
#include "app/pos/ui/ProductPictureCache.h"

#include <QFutureWatcher>
#include <QtConcurrentRun>

ProductPictureCache::ProductPictureCache(QObject *parent) : QObject(parent) {}

QImage ProductPictureCache::decode(const QString &image, int side)
{
    QImage decoded;
    if (image.startsWith(QLatin1String("data:"))) {
        const qsizetype comma = image.indexOf(QLatin1Char(','));
        if (comma > 0)
            decoded.loadFromData(QByteArray::fromBase64(image.mid(comma + 1).toLatin1()));
    } else if (!image.isEmpty()) {
        decoded.load(image);
    }
    if (decoded.isNull() || side <= 0)
        return decoded;
    // Keeps the aspect ratio: 400 by 200 fitted into 60 becomes 60 by 30.
    return decoded.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString ProductPictureCache::kindIcon(bool variation, bool combo)
{
    if (variation)
        return QStringLiteral("tags");
    if (combo)
        return QStringLiteral("gift");
    return QStringLiteral("box");
}

QPixmap ProductPictureCache::picture(qint64 productId, const QString &image, int side, qreal devicePixelRatio)
{
    if (image.isEmpty())
        return {};
    const int pixels = int(side * devicePixelRatio);
    // Product 7 at side 40 and ratio 1.5 gives "7:60". The image text is not part of the key, so a
    // changed image shows only after clear().
    const QString key = QString::number(productId) + QLatin1Char(':') + QString::number(pixels);
    if (const QPixmap *cached = m_pictures.object(key))
        return *cached;
    if (m_pending.contains(key))
        return {};
    m_pending.insert(key);
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key, productId, devicePixelRatio,
                                                          generation = m_generation] {
        watcher->deleteLater();
        // A result from before clear() is dropped. Its key stays untouched, since a newer decode
        // may be pending under it.
        if (generation != m_generation)
            return;
        m_pending.remove(key);
        auto *pixmap = new QPixmap(QPixmap::fromImage(watcher->result()));
        pixmap->setDevicePixelRatio(devicePixelRatio);
        // The cache takes ownership; a null pixmap is stored as well and counts as a hit.
        m_pictures.insert(key, pixmap);
        emit ready(productId);
    });
    watcher->setFuture(QtConcurrent::run(&ProductPictureCache::decode, image, pixels));
    return {};
}

void ProductPictureCache::clear()
{
    ++m_generation;
    m_pictures.clear();
    m_pending.clear();
    emit cleared();
}
