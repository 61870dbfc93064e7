#pragma once

#include "host/print/engine/ReceiptLayout.h"

#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

// The one renderer of printed HTML documents. The HTML is laid out in CSS pixels (96 per
// inch, as a browser would) and painted scaled onto the target, so a 74 mm receipt is 74 mm
// wide on a printer, in a PDF and in a bitmap alike. The program's own receipts, reports and
// tickets are laid out by ReceiptLayout, which looks the same as QTextDocument and is several
// times faster; every other document (and every one when QUVENDA_PRINT_RICH_TEXT_ONLY is
// set) by QTextDocument.
class DocumentRenderer
{
public:
    static constexpr double CssDpi = 96.0;

    static double mmToCssPx(double mm) { return mm / 25.4 * CssDpi; }

    // The document laid out `widthPx` CSS pixels wide on pages `pageHeightPx` high (0: one
    // endless page). Style rules that Qt does not use (embedded @font-face faces) are left
    // out before parsing.
    static std::unique_ptr<QTextDocument> layout(const QString &html, double widthPx, double pageHeightPx = 0);

    // The fast layout of `html` at `widthPx` CSS pixels; none when the document is outside
    // what it lays out.
    static std::unique_ptr<ReceiptLayout> fastLayout(const QString &html, double widthPx);

    // The height in CSS pixels of the document laid out `widthPx` wide, by either layout.
    static double documentHeight(const QString &html, double widthPx);

    // The whole document as one bitmap `widthPx` device pixels wide, white background, laid
    // out at `widthPx / scale` CSS pixels (scale 1 is 96 dpi). The raster route of
    // Bluetooth printers uses this.
    static QImage renderImage(const QString &html, int widthPx, double scale = 1.0);
    // The same, always through QTextDocument.
    static QImage renderRichText(const QString &html, int widthPx, double scale = 1.0);

    // Paints the document onto a paged device (printer or PDF writer) whose painter is not
    // yet begun: laid out to the device's printable width, cut into its pages. Returns false
    // when the device could not be painted on.
    static bool renderPages(const QString &html, QPagedPaintDevice &device);

    // Draws page `page` (from 0) of a document whose page size is already set, onto a
    // painter whose device has `deviceDpi` dots per inch, at the painter's origin.
    static void drawPage(QTextDocument &document, QPainter &painter, int page, double deviceDpi);

    // `html` without its @font-face rules.
    static QString withoutFontFaces(const QString &html);
};
