#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// Reads one barcode from a camera frame with ZXing-C++, in the formats the scanner asks
// for (EAN-13/8, UPC-A/E with add-on, Code 128/39/93, Codabar, ITF, QR Code, Data Matrix).
// Thread-safe: frames are decoded on a worker.
class BarcodeDecoder
{
public:
    // The text of the first code found, or empty.
    static QString decode(const QImage &frame);
    // The part of a frame the scanner reads: 88% of its width (at least 120 px) and 45% of
    // its height (at least 100 px), centred, rounded down.
    static QRect scanBox(const QSize &frame);
};
