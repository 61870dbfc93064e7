#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <ZXing/ReadBarcode.h>

// Printed label pages read back: the code their bars carry, a page as a label printer's head
// prints it, a page's text.
namespace labelpages {

// The EAN-13 or Code 128 code that `picture` carries, "" when none reads.
inline QString decode(const QImage &picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::Code128);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdWString(result.text()) : QString();
}

// Page `page` (from 1) as a thermal head of `dpi` prints it: whole dots, no smoothing.
inline QImage pagePicture(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    QProcess render;
    render.start("pdftoppm", {"-r", QString::number(dpi), "-aa", "no", "-aaVector", "no", "-f", QString::number(page), "-l",
                              QString::number(page), "-png", "-singlefile", pdf, dir.filePath("page")});
    render.waitForFinished(30000);
    return QImage(dir.filePath("page.png"));
}

inline QString pageText(const QString &pdf, int page)
{
    QProcess text;
    text.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    text.waitForFinished(30000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace labelpages
