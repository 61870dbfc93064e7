/*
 * Computes the centred scan area of a frame and reads a barcode from an image. decode() keeps no
 * state between calls and returns empty text for a null image or when no valid code is found.
 */
#include "app/shell/ui/BarcodeDecoder.h"

// Must come before the ZXing header: it makes text() return UTF-8, which fromStdString() expects.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

QRect BarcodeDecoder::scanBox(const QSize &frame)
{
    // The outer qMin keeps the minimum from exceeding the frame: 640 x 480 gives 563 x 216 at (38,
    // 132), while 100 x 80 is used whole.
    const int width = qMin(frame.width(), qMax(120, int(frame.width() * 0.88)));
    const int height = qMin(frame.height(), qMax(100, int(frame.height() * 0.45)));
    return {(frame.width() - width) / 2, (frame.height() - height) / 2, width, height};
}

QString BarcodeDecoder::decode(const QImage &frame)
{
    if (frame.isNull())
        return {};
    const QImage gray = frame.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::UPCA
                     | ZXing::BarcodeFormat::UPCE | ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::Code39
                     | ZXing::BarcodeFormat::Code93 | ZXing::BarcodeFormat::Codabar | ZXing::BarcodeFormat::ITF
                     | ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::DataMatrix);
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // The view does not copy the pixels, so gray must outlive the read. The row stride is passed
    // because QImage pads its rows.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {};
    return QString::fromStdString(result.text());
}
