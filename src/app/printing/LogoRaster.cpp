/*
 * Turns a shop logo, given as a data URI or a file path, into printer bytes. build loads the
 * image, scales it onto a white band as wide as the design's paper and encodes that band; a logo
 * that cannot be read yields no bytes and a logged warning.
 */
#include "app/printing/LogoRaster.h"

#include "app/printing/EscPosRaster.h"

#include <QDebug>
#include <QPainter>

#include <algorithm>
#include <cmath>

QImage LogoRaster::load(const QString &logo)
{
    QImage image;
    if (logo.startsWith(QLatin1String("data:"))) {
        const qsizetype comma = logo.indexOf(u',');
        if (comma < 0)
            return {};
        // Skips the five characters of "data:" and stops before the comma, so
        // "data:image/png;base64,..." leaves "image/png;base64".
        const QStringView header = QStringView(logo).mid(5, comma - 5);
        const QByteArray payload = logo.mid(comma + 1).toLatin1();
        const QByteArray bytes = header.endsWith(QLatin1String(";base64")) ? QByteArray::fromBase64(payload)
                                                                           : QByteArray::fromPercentEncoding(payload);
        image.loadFromData(bytes);
    } else if (!logo.isEmpty()) {
        image.load(logo);
    }
    return image;
}

QImage LogoRaster::band(const QImage &logo, int width)
{
    // Fits the logo within the paper width and 140 dots of height without enlarging it. On 384
    // dots, an 800 × 400 logo gets 0.35 and becomes 280 × 140, starting at dot 52. The logo must
    // not be empty, as its sides are divisors; build checks this first.
    const double factor = std::min({double(width) / logo.width(), 140.0 / logo.height(), 1.0});
    const int scaledWidth = std::max(1, int(std::lround(logo.width() * factor)));
    const int scaledHeight = std::max(1, int(std::lround(logo.height() * factor)));
    QImage band(width, scaledHeight, QImage::Format_ARGB32);
    // Transparent parts of the logo come out white, like the paper.
    band.fill(Qt::white);
    QPainter painter(&band);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect((width - scaledWidth) / 2, 0, scaledWidth, scaledHeight), logo);
    painter.end();
    return band;
}

std::optional<QByteArray> LogoRaster::build(const QString &logo, const QString &design)
{
    const QImage image = load(logo);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        qWarning() << "logo raster failed";
        return std::nullopt;
    }
    return EscPosRaster::fromImage(band(image, EscPosRaster::widthDots(design)), {180, 0, false});
}
