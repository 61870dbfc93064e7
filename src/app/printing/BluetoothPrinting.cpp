#include "app/printing/BluetoothPrinting.h"

#include "app/i18n/Translator.h"
#include "app/printing/EscPosDocument.h"
#include "host/dispatch/CommandError.h"

#include <QDebug>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

QString causeText(const std::exception &error)
{
    if (auto *command = dynamic_cast<const CommandError *>(&error))
        return command->text().isEmpty() ? QStringLiteral("unknown error") : command->text();
    const QString text = QString::fromUtf8(error.what());
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

PrintNotice failed(const QString &detail)
{
    return {PrintNotice::Severity::Error, t(QStringLiteral("Bluetooth print failed")), detail, 10000};
}

} // namespace

QImage BluetoothPrinting::fitWidth(const QImage &capture, int width)
{
    if (capture.width() == width)
        return capture;
    const int height = std::max(1, int(std::lround(double(capture.height()) * width / capture.width())));
    QImage fitted(width, height, QImage::Format_ARGB32);
    fitted.fill(Qt::white);
    QPainter painter(&fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width, height), capture);
    painter.end();
    return fitted;
}

QByteArray BluetoothPrinting::htmlRaster(const QString &html, const QString &design, const Rasterizer &rasterize,
                                         EscPosRaster::Options options)
{
    const int width = EscPosRaster::widthDots(design);
    QImage image;
    try {
        image = rasterize ? rasterize(html, width) : QImage();
    } catch (const std::exception &error) {
        qWarning() << "[btprint] receipt rendering failed";
        throw CommandError(QStringLiteral("Failed to render the receipt: %1").arg(causeText(error)));
    }
    if (image.isNull() || image.width() <= 0) {
        qWarning() << "[btprint] receipt rendering failed";
        throw CommandError(QStringLiteral("Failed to render the receipt: %1").arg(QStringLiteral("unknown error")));
    }
    return EscPosRaster::fromImage(fitWidth(image, width), options);
}

QByteArray BluetoothPrinting::bytesFor(const BluetoothPrintRequest &request, const Rasterizer &rasterize)
{
    if (request.receipt)
        return EscPosDocument::receipt(*request.receipt);
    if (request.shift)
        return EscPosDocument::shiftReport(*request.shift, request.settings);
    return htmlRaster(request.html, request.settings.effectiveDesign(), rasterize);
}

QFuture<void> BluetoothPrinting::printBytes(const PrintDispatch::Invoke &invoke, const QByteArray &bytes, const QString &address)
{
    if (address.isEmpty())
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(CommandError(QStringLiteral("No Bluetooth printer selected"))));
    const QJsonObject args{{QStringLiteral("address"), address}, {QStringLiteral("data"), QString::fromLatin1(bytes.toBase64())}};
    return invoke(QStringLiteral("bt_print_receipt"), args).then([](const QJsonValue &) {}).onFailed([](const std::exception &error) {
        qWarning() << "[btprint] printer error";
        throw CommandError(QStringLiteral("Printer error: %1").arg(causeText(error)));
    });
}

QFuture<QJsonArray> BluetoothPrinting::listPrinters(const PrintDispatch::Invoke &invoke)
{
    return invoke(QStringLiteral("bt_list_devices"), {})
        .then([](const QJsonValue &devices) { return devices.toArray(); })
        .onFailed([](const std::exception &error) -> QJsonArray {
            qWarning() << "[btprint] list devices failed";
            throw CommandError(QStringLiteral("Failed to list Bluetooth printers: %1").arg(causeText(error)));
        });
}

PrintDispatch::BluetoothRoute BluetoothPrinting::route(Rasterizer rasterize)
{
    return [rasterize](const BluetoothPrintRequest &request, PrintDispatch &dispatch) {
        QByteArray bytes;
        try {
            bytes = bytesFor(request, rasterize);
        } catch (const std::exception &error) {
            dispatch.notify(failed(causeText(error)));
            return;
        }
        QPointer<PrintDispatch> guard(&dispatch);
        printBytes(dispatch.invoker(), bytes, request.address).onFailed(&dispatch, [guard](const std::exception &error) {
            if (guard)
                guard->notify(failed(causeText(error)));
        });
    };
}
