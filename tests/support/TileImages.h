#pragma once

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QUrl>

// A plain map tile for loopback tile servers: a light ground with a faint grid and its
// z/x/y written in the corner, as PNG bytes.
namespace TileImages {

inline QByteArray png(const QString &label)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(0xf2, 0xef, 0xe9));
    QPainter p(&image);
    p.setPen(QColor(0xd6, 0xd0, 0xc4));
    for (int i = 0; i <= 256; i += 64) {
        p.drawLine(i, 0, i, 256);
        p.drawLine(0, i, 256, i);
    }
    p.setPen(QPen(QColor(0xff, 0xff, 0xff), 6));
    p.drawLine(0, 140, 256, 100);
    p.setPen(QColor(0xa0, 0x98, 0x8a));
    p.drawText(6, 16, label);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace TileImages
