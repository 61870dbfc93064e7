/*
 * Turns label rows into print jobs. The print mode picks the path: Bluetooth renders each row to a
 * bitmap, encodes it as printer bytes and sends the labels in a chain, while the other modes hand
 * one HTML document to the dispatcher. Both paths take the page or bitmap size from the preset
 * named in the label options. Row texts are not filled here during printing, so withPrintTexts or
 * withLineDates has to run on the rows beforehand.
 */
#include "app/printing/LabelPrinter.h"

#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/printing/EscPosRaster.h"
#include "app/printing/LabelDocument.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/PrintSettings.h"

#include <QPainter>
#include <QPointer>

#include <memory>

namespace {

constexpr double MaxBitmapPixelsPerMm = 8;

QString failureText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Sends the labels one after another; the first failure ends the run with its notice.
void sendNext(std::shared_ptr<QList<QByteArray>> labels, qsizetype index, QPointer<PrintDispatch> dispatch, QString address)
{
    // Ends the chain after the last label, at once for an empty list, or when the dispatcher has
    // been destroyed between two labels.
    if (!dispatch || index >= labels->size())
        return;
    // The next label starts in the continuation, so two labels are never on their way together. An
    // exception skips that continuation and reaches the failure handler, which leaves the
    // remaining labels unsent. The captured shared pointer keeps the bytes alive between the
    // asynchronous steps.
    BluetoothPrinting::printBytes(dispatch->invoker(), labels->at(index), address)
        .then(dispatch.data(), [labels, index, dispatch, address] { sendNext(labels, index + 1, dispatch, address); })
        .onFailed(dispatch.data(), [dispatch](const std::exception &error) {
            if (dispatch)
                dispatch->notify({PrintNotice::Severity::Error, t(QStringLiteral("Bluetooth print failed")), failureText(error), 10000});
        });
}

} // namespace

PrintLayout LabelPrinter::pageLayout(const LabelPreset &preset)
{
    PrintLayout layout;
    // The sheet prints on the whole page, not on one label's size: three 70 mm columns fill the
    // 210 mm and eight 37 mm rows take 296 of the 297 mm, which is why the margin below has to be
    // 0.
    layout.page = preset.sheet ? PageSetup{210, 297} : PageSetup{preset.widthMm, preset.heightMm};
    layout.marginMm = 0;
    layout.fullPage = true;
    layout.documentName = t(QStringLiteral("Barcode Labels"));
    return layout;
}

// Narrow labels hit the cap and wider ones are fitted to the paper. With 384 dots, a 38 mm label
// would get 10.1 dots a millimetre and is held at 8, while a 50 mm label gets 7.68.
double LabelPrinter::bitmapPixelsPerMm(const LabelPreset &preset, int widthDots)
{
    return std::min(MaxBitmapPixelsPerMm, widthDots / preset.widthMm);
}

QImage LabelPrinter::bitmap(const LabelRow &row, const QJsonObject &labelOptions, int widthDots, const Rasterizer &rasterize)
{
    const LabelPreset &preset = findLabelPreset(labelOptions.value(QStringLiteral("preset")).toString());
    const double scale = bitmapPixelsPerMm(preset, widthDots);
    // Rounded down so that the label is not wider than the paper. At 8 dots a millimetre a 38 mm
    // label is 304 dots wide, and on 384 dots it starts at dot 40.
    const int labelWidth = int(std::floor(scale * preset.widthMm));
    const QImage label = rasterize(LabelDocument::single(row, labelOptions, {scale, scale}), labelWidth);
    // At least one dot high, since a painter cannot work on an image without height.
    QImage paper(widthDots, std::max(1, label.height()), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage((widthDots - labelWidth) / 2, 0, label);
    return paper;
}

void LabelPrinter::printLabels(const QList<LabelRow> &rows, const QJsonObject &labelOptions, const PrintSettings &settings,
                               PrintDispatch &dispatch, const Rasterizer &rasterize)
{
    // Catches what fails while labels are rendered or handed over. Bluetooth sending goes on after
    // this method has returned, so its failures are reported by sendNext instead.
    try {
        const LabelPreset &preset = findLabelPreset(labelOptions.value(QStringLiteral("preset")).toString());
        QString mode = settings.printMode();
        // An unset mode or "stop" still prints labels, by way of the preview.
        if (mode.isEmpty() || mode == QLatin1String("stop"))
            mode = QStringLiteral("preview");
        if (PrintDispatch::usesBluetooth(mode)) {
            const QString address = settings.btAddress();
            if (address.isEmpty()) {
                dispatch.notify({PrintNotice::Severity::Warn, t(QStringLiteral("Bluetooth Printer")),
                                 t(QStringLiteral("No Bluetooth printer configured")), 10000});
                return;
            }
            const int width = EscPosRaster::widthDots(settings.effectiveDesign());
            auto labels = std::make_shared<QList<QByteArray>>();
            // All labels are rendered before the first is sent, so a rendering error leaves
            // nothing half printed. A row is rendered once and its bytes are queued `qty` times,
            // with a quantity below 1 counting as 1.
            for (const LabelRow &row : rows) {
                const QImage image = bitmap(row, labelOptions, width, rasterize);
                EscPosRaster::Options options;
                options.feed = 0;
                const QByteArray bytes = EscPosRaster::fromImage(image, options);
                for (int i = 0; i < std::max(1, row.qty); ++i)
                    labels->append(bytes);
            }
            sendNext(labels, 0, &dispatch, address);
            return;
        }
        const QString html = LabelDocument::build(rows, labelOptions);
        dispatch.printDocument(html, settings, mode, pageLayout(preset));
    } catch (const std::exception &error) {
        dispatch.notify({PrintNotice::Severity::Error, t(QStringLiteral("Print")), failureText(error), 6000});
    }
}

QString LabelPrinter::expireAfterText(int value, const QString &type)
{
    const QString unit = type == QLatin1String("days")    ? QStringLiteral("Days")
                         : type == QLatin1String("years") ? QStringLiteral("Years")
                                                          : QStringLiteral("Months");
    return QStringLiteral("%1 %2").arg(value).arg(t(unit));
}

LabelRow LabelPrinter::withPrintTexts(LabelRow row, bool allowExpiry, const QDate &packingDate, const MoneyText &money)
{
    row.price = row.salePrice != 0 && money ? money(row.salePrice) : QString();
    // Cleared first, so a row that fails the expiry check below does not print dates it already
    // carried.
    row.packingDate.clear();
    row.expiryDate.clear();
    row.expireAfter.clear();
    if (allowExpiry && row.allowExpiry && row.expireAfterValue > 0) {
        const QDate packed = packingDate.isValid() ? packingDate : Clock::current().now().date();
        row.packingDate = packed.toString(Qt::ISODate);
        row.expiryDate = expiryAfter(packed, row.expireAfterValue, row.expireAfterType).toString(Qt::ISODate);
        row.expireAfter = expireAfterText(row.expireAfterValue, row.expireAfterType);
    }
    return row;
}

// Any type other than "days" and "years" counts as months, which has to match the unit that
// expireAfterText prints. Months and years keep to the calendar: 31 August plus 6 months gives the
// last day of February.
QDate LabelPrinter::expiryAfter(const QDate &packed, int value, const QString &type)
{
    if (type == QLatin1String("days"))
        return packed.addDays(value);
    if (type == QLatin1String("years"))
        return packed.addYears(value);
    return packed.addMonths(value);
}

LabelRow LabelPrinter::withLineDates(LabelRow row, bool allowExpiry, const MoneyText &money)
{
    // The line's dates arrive in the same fields that take the printed texts, so they are read
    // before those are cleared. Ten characters are the ISO date, and a time behind it is dropped.
    const QDate linePacked = QDate::fromString(row.packingDate.left(10), Qt::ISODate);
    const QDate lineExpiry = QDate::fromString(row.expiryDate.left(10), Qt::ISODate);
    row.price = row.salePrice != 0 && money ? money(row.salePrice) : QString();
    row.packingDate.clear();
    row.expiryDate.clear();
    row.expireAfter.clear();
    if (!allowExpiry || !row.allowExpiry)
        return row;
    // Unlike withPrintTexts, a product without an expire-after value still gets its packing date
    // here, and its expiry date when the line has one.
    const QDate packed = linePacked.isValid() ? linePacked : Clock::current().now().date();
    row.packingDate = packed.toString(Qt::ISODate);
    // The line's own expiry date wins over the calculated one, so it need not agree with the
    // expire-after text printed beside it.
    if (lineExpiry.isValid())
        row.expiryDate = lineExpiry.toString(Qt::ISODate);
    else if (row.expireAfterValue > 0)
        row.expiryDate = expiryAfter(packed, row.expireAfterValue, row.expireAfterType).toString(Qt::ISODate);
    if (row.expireAfterValue > 0)
        row.expireAfter = expireAfterText(row.expireAfterValue, row.expireAfterType);
    return row;
}
