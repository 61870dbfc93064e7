#pragma once

#include "app/printing/BluetoothPrintRequest.h"
#include "app/printing/EscPosRaster.h"
#include "app/printing/PrintDispatch.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QJsonArray>

#include <functional>

// The page side of Bluetooth receipt printers: the bytes of a document (ESC/POS text for
// receipts and shift reports, a bitmap for any other HTML document), the send through
// `bt_print_receipt`, and the printer list for the settings.
class BluetoothPrinting
{
public:
    // Paints a finished HTML document `widthDots` wide at one pixel per dot.
    using Rasterizer = std::function<QImage(const QString &html, int widthDots)>;

    // The route that PrintDispatch hands its "silent_bt" documents to; failures become the
    // "Bluetooth print failed" notice.
    static PrintDispatch::BluetoothRoute route(Rasterizer rasterize);

    // The bytes of a request. Throws CommandError "Failed to render the receipt: {}" when an
    // HTML document cannot be painted.
    static QByteArray bytesFor(const BluetoothPrintRequest &request, const Rasterizer &rasterize);
    // An HTML document as raster bytes at the design's dot width.
    static QByteArray htmlRaster(const QString &html, const QString &design, const Rasterizer &rasterize,
                                 EscPosRaster::Options options = {});
    // A capture of another width scaled to `width` (height in proportion, at least 1).
    static QImage fitWidth(const QImage &capture, int width);

    // Sends ready bytes. Fails with "No Bluetooth printer selected" or "Printer error: {}".
    static QFuture<void> printBytes(const PrintDispatch::Invoke &invoke, const QByteArray &bytes, const QString &address);
    // The paired printers ({name, address}). Fails with "Failed to list Bluetooth printers: {}".
    static QFuture<QJsonArray> listPrinters(const PrintDispatch::Invoke &invoke);
};
