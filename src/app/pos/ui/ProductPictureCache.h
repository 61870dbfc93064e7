#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>

// Product pictures for the cart lines, decoded on the thread pool and kept by product and
// size: a line repainted or laid out again never decodes. The first ask of a picture answers
// with nothing and `ready` follows once it is decoded; a picture that cannot be read is kept
// as nothing, so it is not tried again.
class ProductPictureCache : public QObject
{
    Q_OBJECT
public:
    explicit ProductPictureCache(QObject *parent = nullptr);

    // `image` as the product stores it (a data URL or a file path), fitted into `side` pixels.
    QPixmap picture(qint64 productId, const QString &image, int side, qreal devicePixelRatio);
    // The products' images were read again.
    void clear();

    // Decodes and fits in one go (any thread).
    static QImage decode(const QString &image, int side);
    // The icon shown in place of a missing picture, by the product's kind.
    static QString kindIcon(bool variation, bool combo);

signals:
    void ready(qint64 productId);
    void cleared();

private:
    QCache<QString, QPixmap> m_pictures{300};
    QSet<QString> m_pending;
    int m_generation = 0;
};
