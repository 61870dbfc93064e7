#include "app/printing/BarcodeSymbology.h"

#include <QBuffer>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace barcode {

int gs1CheckDigit(QStringView digits)
{
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        sum += (c.unicode() - u'0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return (10 - sum % 10) % 10;
}

namespace {

bool validGs1(const QString &code, qsizetype length)
{
    if (code.size() != length)
        return false;
    const int check = gs1CheckDigit(QStringView(code).left(length - 1));
    return check >= 0 && code.at(length - 1) == QLatin1Char(char('0' + check));
}

ZXing::BarcodeFormat formatOf(Symbology symbology)
{
    switch (symbology) {
    case Symbology::Ean13:
        return ZXing::BarcodeFormat::EAN13;
    case Symbology::Ean8:
        return ZXing::BarcodeFormat::EAN8;
    case Symbology::Code128:
        break;
    }
    return ZXing::BarcodeFormat::Code128;
}

} // namespace

Symbology symbologyFor(const QString &code)
{
    if (validGs1(code, 13))
        return Symbology::Ean13;
    if (validGs1(code, 8))
        return Symbology::Ean8;
    return Symbology::Code128;
}

QString symbologyName(Symbology symbology)
{
    switch (symbology) {
    case Symbology::Ean13:
        return QStringLiteral("EAN13");
    case Symbology::Ean8:
        return QStringLiteral("EAN8");
    case Symbology::Code128:
        break;
    }
    return QStringLiteral("CODE128");
}

std::optional<Modules> encode(const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    Modules modules;
    modules.symbology = symbologyFor(code);
    if (modules.symbology == Symbology::Code128) {
        for (const QChar c : code) {
            if (c.unicode() > 127)
                return std::nullopt;
        }
    }
    try {
        ZXing::MultiFormatWriter writer(formatOf(modules.symbology));
        writer.setMargin(0);
        // One pixel a module: the writer's smallest rendering is the module list itself.
        const ZXing::BitMatrix matrix = writer.encode(code.toStdWString(), 1, 1);
        modules.bars.reserve(matrix.width());
        for (int x = 0; x < matrix.width(); ++x)
            modules.bars.append(matrix.get(x, 0));
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (modules.bars.isEmpty())
        return std::nullopt;
    switch (modules.symbology) {
    case Symbology::Ean13:
        modules.quietLeft = 11;
        modules.quietRight = 7;
        break;
    case Symbology::Ean8:
        modules.quietLeft = 7;
        modules.quietRight = 7;
        break;
    case Symbology::Code128:
        modules.quietLeft = 10;
        modules.quietRight = 10;
        break;
    }
    return modules;
}

int pixelsPerModule(const Modules &modules, int widthPx)
{
    const int total = modules.totalWidth();
    return total > 0 && widthPx > 0 ? widthPx / total : 0;
}

int minDotsPerModule(double dotsPerMm)
{
    // A hair's tolerance: 8 dots a millimetre are two dots a quarter millimetre, not three.
    return std::max(1, int(std::ceil(MinModuleMm * dotsPerMm - 1e-6)));
}

std::optional<QImage> render(const Modules &modules, int widthPx, int heightPx, int minPixels)
{
    const int scale = pixelsPerModule(modules, widthPx);
    if (scale < std::max(1, minPixels) || heightPx < 1)
        return std::nullopt;
    QImage image(widthPx, heightPx, QImage::Format_Grayscale8);
    image.fill(255);
    const int drawn = modules.totalWidth() * scale;
    const int left = (widthPx - drawn) / 2 + modules.quietLeft * scale;
    for (int y = 0; y < heightPx; ++y) {
        uchar *line = image.scanLine(y);
        for (qsizetype m = 0; m < modules.bars.size(); ++m) {
            if (!modules.bars.at(m))
                continue;
            const int x0 = left + int(m) * scale;
            for (int x = x0; x < x0 + scale; ++x)
                line[x] = 0;
        }
    }
    return image;
}

QImage moduleStrip(const Modules &modules)
{
    QImage strip(std::max(1, modules.totalWidth()), 1, QImage::Format_Grayscale8);
    strip.fill(255);
    uchar *line = strip.scanLine(0);
    for (qsizetype m = 0; m < modules.bars.size(); ++m) {
        if (modules.bars.at(m))
            line[modules.quietLeft + m] = 0;
    }
    return strip;
}

QString pngDataUrl(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace barcode
