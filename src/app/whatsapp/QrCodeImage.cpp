/*
 * Draws the scan code as a picture, either by decoding and scaling a data URL or by having ZXing
 * encode the text and painting its modules. Input that cannot be decoded or encoded ends as a null
 * image, not as an exception.
 */
#include "app/whatsapp/QrCodeImage.h"

#include <QByteArray>
#include <QPainter>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

namespace {

constexpr int QuietModules = 4;

QImage fromDataUrl(const QString &url)
{
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    // Only base64 data is read; the picture is what follows the comma.
    if (comma < 0 || !url.left(comma).endsWith(QLatin1String(";base64")))
        return {};
    return QImage::fromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1()));
}

QImage encode(const QString &text, int size)
{
    ZXing::BitMatrix modules;
    try {
        // Size 0 and margin 0 give one cell per module; the quiet zone is added below.
        modules = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                      .setEncoding(ZXing::CharacterSet::UTF8)
                      .setMargin(0)
                      .encode(text.toStdString(), 0, 0);
    } catch (const std::exception &) {
        return {};
    }
    const int count = modules.width();
    if (count <= 0)
        return {};
    // Whole pixels per module, so every module keeps a crisp edge.
    const int total = count + 2 * QuietModules;
    const int scale = qMax(1, size / total);
    // Splits the leftover pixels evenly: 21 modules at size 300 give total 29, scale 10 and offset
    // 5 + 40 = 45, so the code covers pixels 45 to 254.
    const int offset = (size - scale * total) / 2 + scale * QuietModules;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < count; ++y) {
        for (int x = 0; x < count; ++x) {
            if (modules.get(x, y))
                painter.fillRect(offset + x * scale, offset + y * scale, scale, scale, Qt::black);
        }
    }
    return image;
}

} // namespace

QImage QrCodeImage::render(const QString &code, int size)
{
    if (code.isEmpty() || size <= 0)
        return {};
    if (code.startsWith(QLatin1String("data:image/"))) {
        const QImage image = fromDataUrl(code);
        return image.isNull() ? image : image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return encode(code, size);
}
