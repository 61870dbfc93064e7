#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A bitmap as ESC/POS bit-image bands (ESC * 33, 24 dots high, columns of three bytes, the
// top dot of each byte in bit 128) between ESC @ / ESC 3 24 and ESC 2, line feeds and an
// optional cut. A dot prints when it is not fully transparent and its luminance is below the
// threshold.
class EscPosRaster
{
public:
    struct Options
    {
        int threshold = 160;
        int feed = 3;
        bool cut = false;
    };

    // 384 dots on 58 mm paper, 576 on every other design.
    static int widthDots(const QString &design);

    static QByteArray fromImage(const QImage &image, Options options);
    static QByteArray fromImage(const QImage &image) { return fromImage(image, Options()); }

    // 0.299 R + 0.587 G + 0.114 B < threshold, in whole numbers (no rounding at the edge).
    static bool isBlack(QRgb pixel, int threshold);

private:
    // `limit` is 1000 times the threshold; inline, as it runs once per dot.
    static bool dotIsBlack(QRgb pixel, int limit)
    {
        return qAlpha(pixel) != 0 && 299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel) < limit;
    }
};
