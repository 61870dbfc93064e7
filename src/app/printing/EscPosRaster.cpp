/*
 * Turns an image into printer bytes, one 24-dot band at a time from top to bottom. Each band is a
 * command with the width, three bytes per column and a line feed, and the line spacing of 24 set
 * at the start makes the bands join without gaps.
 */
#include "app/printing/EscPosRaster.h"

int EscPosRaster::widthDots(const QString &design)
{
    return design == QLatin1String("thermal_58") ? 384 : 576;
}

bool EscPosRaster::isBlack(QRgb pixel, int threshold)
{
    return dotIsBlack(pixel, 1000 * threshold);
}

QByteArray EscPosRaster::fromImage(const QImage &source, Options options)
{
    // Straight (not premultiplied) colours, as a canvas reports them. An opaque RGB32 image
    // already holds them in that layout (alpha 255), so the rendered receipt is read in place.
    const bool straight = source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32;
    const QImage image = straight ? source : source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    // Rounds up: 96 rows make 4 bands and 100 make 5, the rest of the last one staying white.
    const int bands = (height + 23) / 24;
    const int limit = 1000 * options.threshold;

    QByteArray out;
    out.reserve(5 + bands * (6 + width * 3) + 2 + options.feed + 4);
    out += QByteArray("\x1b\x40\x1b\x33\x18", 5);
    for (int band = 0; band < bands; ++band) {
        const int top = band * 24;
        // The width goes low byte first: 576 is sent as 64 and 2, since 2 * 256 + 64 = 576.
        out.append(char(27)).append(char(42)).append(char(33)).append(char(width & 0xFF)).append(char((width >> 8) & 0xFF));
        const qsizetype start = out.size();
        out.resize(start + qsizetype(width) * 3, '\0');
        char *columns = out.data() + start;
        for (int row = 0; row < 24 && top + row < height; ++row) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(top + row));
            // Row 10 falls in the second byte of each column (10 / 8 = 1), at bit 0x80 >> 2 =
            // 0x20.
            char *cell = columns + row / 8;
            const char bit = char(0x80 >> (row % 8));
            for (int x = 0; x < width; ++x, cell += 3) {
                if (dotIsBlack(line[x], limit))
                    *cell = char(*cell | bit);
            }
        }
        out += '\n';
    }
    out += QByteArray("\x1b\x32", 2);
    out += QByteArray(qMax(options.feed, 0), '\n');
    if (options.cut)
        out += QByteArray("\x1d\x56\x42\x00", 4);
    return out;
}
