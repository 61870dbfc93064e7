/*
 * Sends a document to the print dialog, a named system printer or a Bluetooth printer, chosen by
 * the mode text. The entry points settle the mode, then hand over to printViaDialog, printSilently
 * or sendToBluetooth, some of them by way of printHtml. A silent job that has no printer or fails
 * ends in the dialog, while a Bluetooth job that cannot be sent ends in a notice. The dialog,
 * Bluetooth and notice handlers live in process-wide statics shared by all instances, so they must
 * be installed before the first print that needs them.
 */
#include "app/printing/PrintDispatch.h"

#include "app/i18n/Translator.h"
#include "app/printing/ShiftReportDocument.h"
#include "host/HostBridge.h"
#include "host/dispatch/CommandError.h"

#include <QDebug>

namespace {

// The static is created empty on first use, so start-up order between source files does not
// matter. An empty std::function tests false, which is how the senders see that no handler is
// installed; calling it untested would throw.
PrintDispatch::DialogRoute &dialogRoute()
{
    static PrintDispatch::DialogRoute route;
    return route;
}

PrintDispatch::BluetoothRoute &bluetoothRoute()
{
    static PrintDispatch::BluetoothRoute route;
    return route;
}

PrintDispatch::NoticeSink &noticeSink()
{
    static PrintDispatch::NoticeSink sink;
    return sink;
}

QFuture<QJsonValue> invokeHost(const QString &command, const QJsonObject &args)
{
    // The bridge is looked up at each call, so a PrintDispatch may be built before the host
    // exists. A missing bridge comes back as a failed future, not as a throw, so printSilently
    // treats it like a refusing printer and opens the dialog.
    HostBridge *bridge = HostBridge::current();
    if (!bridge)
        return QtFuture::makeExceptionalFuture<QJsonValue>(std::make_exception_ptr(CommandError(QStringLiteral("no native host"))));
    return bridge->invoke(command, args);
}

QString failureText(const std::exception &error)
{
    // A CommandError carries its own message text; other exceptions offer only what(), read here
    // as UTF-8.
    if (auto *command = dynamic_cast<const CommandError *>(&error))
        return command->text();
    return QString::fromUtf8(error.what());
}

} // namespace

PrintDispatch::PrintDispatch(PageSession &, QObject *parent) : PrintDispatch(Invoke(), parent) {}

// An empty `invoke` is replaced by invokeHost, so m_invoke can be called without a test. The
// PageSession constructor passes an empty one and ends up here as well.
PrintDispatch::PrintDispatch(Invoke invoke, QObject *parent) : QObject(parent), m_invoke(invoke ? std::move(invoke) : Invoke(&invokeHost))
{
    qRegisterMetaType<PrintNotice>();
    qRegisterMetaType<PrintLayout>();
}

void PrintDispatch::setDialogRoute(DialogRoute route)
{
    dialogRoute() = std::move(route);
}

void PrintDispatch::setNoticeSink(NoticeSink sink)
{
    noticeSink() = std::move(sink);
}

void PrintDispatch::setBluetoothRoute(BluetoothRoute route)
{
    bluetoothRoute() = std::move(route);
}

bool PrintDispatch::usesBluetooth(const QString &mode)
{
    // This build runs on the desktop; only the mode sends to Bluetooth.
    return mode == QLatin1String("silent_bt");
}

void PrintDispatch::notify(const PrintNotice &notice)
{
    emit noticed(notice);
    if (const NoticeSink &sink = noticeSink())
        sink(notice);
}

void PrintDispatch::printReceipt(const ReceiptDocument::Input &input, std::optional<QString> mode)
{
    // Only an absent mode falls back to the settings. A mode passed as an empty string skips them
    // and becomes "preview", as does a settings record without print_mode.
    QString effective = mode.value_or(input.settings.printMode());
    if (effective.isEmpty())
        effective = QStringLiteral("preview");
    if (effective == QLatin1String("stop"))
        return;
    // Bluetooth is split off before ReceiptDocument::build because this request carries the
    // receipt's input as data, whereas printHtml would send finished HTML.
    if (usesBluetooth(effective)) {
        BluetoothPrintRequest request;
        request.settings = input.settings;
        request.receipt = input;
        sendToBluetooth(std::move(request));
        return;
    }
    printHtml(ReceiptDocument::build(input), input.settings, effective, std::nullopt);
}

void PrintDispatch::printDocument(const QString &html, const PrintSettings &settings, const QString &mode, std::optional<PageSetup> page)
{
    const QString effective = mode.isEmpty() ? QStringLiteral("preview") : mode;
    if (effective == QLatin1String("stop"))
        return;
    printHtml(html, settings, effective, page);
}

void PrintDispatch::printDocument(const QString &html, const PrintSettings &settings, const QString &mode, const PrintLayout &layout)
{
    const QString effective = mode.isEmpty() ? QStringLiteral("preview") : mode;
    if (effective == QLatin1String("stop"))
        return;
    // Only the page size goes along to Bluetooth: printHtml takes no margin or document name, so
    // those parts of the layout end here.
    if (effective == QLatin1String("silent_bt")) {
        printHtml(html, settings, effective, layout.page);
        return;
    }
    if (effective == QLatin1String("silent")) {
        printSilently(html, settings, settings.printerName(), layout);
        return;
    }
    printViaDialog(html, settings, layout);
}

void PrintDispatch::printShiftReport(const ShiftReport &shift, const PrintSettings &settings, const QString &mode)
{
    if (usesBluetooth(mode)) {
        BluetoothPrintRequest request;
        request.settings = settings;
        request.shift = shift;
        sendToBluetooth(std::move(request));
        return;
    }
    printHtml(ShiftReportDocument::build(shift, settings), settings, mode, std::nullopt);
}

void PrintDispatch::printHtml(const QString &html, const PrintSettings &settings, const QString &mode, std::optional<PageSetup> page)
{
    // The page goes down every route: without one each route prints on the paper the
    // document names for itself.
    PrintLayout layout;
    layout.page = page;
    if (mode == QLatin1String("silent_bt")) {
        BluetoothPrintRequest request;
        request.settings = settings;
        request.html = html;
        sendToBluetooth(std::move(request));
    } else if (mode == QLatin1String("silent")) {
        printSilently(html, settings, settings.printerName(), layout);
    } else {
        printViaDialog(html, settings, layout);
    }
}

void PrintDispatch::printViaDialog(const QString &html, const PrintSettings &settings, const PrintLayout &layout)
{
    emit dialogRequested(html);
    emit dialogLayoutRequested(html, layout);
    if (const DialogRoute &route = dialogRoute())
        route(html, settings, layout);
    else
        qWarning() << "print dialog unavailable: no screen to show it on";
}

void PrintDispatch::printSilently(const QString &html, const PrintSettings &settings, const QString &printer, std::optional<PageSetup> page)
{
    PrintLayout layout;
    layout.page = page;
    printSilently(html, settings, printer, layout);
}

void PrintDispatch::printSilently(const QString &html, const PrintSettings &settings, const QString &printer, const PrintLayout &layout)
{
    // The fall-back dialog gets the very layout the printer would have: a label stays a label.
    if (printer.isEmpty()) {
        printViaDialog(html, settings, layout);
        return;
    }
    // `page` starts as null and is overwritten when the layout has a size, so the host finds the
    // key in both cases. Margin and document name are not sent; they count only if the job falls
    // back to the dialog.
    QJsonObject args{{QStringLiteral("html"), html}, {QStringLiteral("printer"), printer}, {QStringLiteral("page"), QJsonValue::Null}};
    if (layout.page)
        args.insert(QStringLiteral("page"), QJsonObject{{QStringLiteral("widthMm"), layout.page->widthMm}, {QStringLiteral("heightMm"), layout.page->heightMm}});
    // This method returns before the job is done, so the lambdas hold copies of the HTML, settings
    // and layout, not the caller's references. Passing `this` as context runs them in the thread
    // this object lives in.
    m_invoke(QStringLiteral("print_invoice"), args)
        .then(this, [this, printer](const QJsonValue &) { emit queued(printer); })
        .onFailed(this, [this, html, settings, layout](const std::exception &error) {
            qWarning().noquote() << "Direct printer failed, falling back to system dialog:" << failureText(error);
            printViaDialog(html, settings, layout);
        });
}

void PrintDispatch::sendToBluetooth(BluetoothPrintRequest request)
{
    // The address is filled in here for receipts, shift reports and HTML alike, so callers leave
    // it unset. Without one the job ends with a warning and does not move on to the dialog.
    request.address = request.settings.btAddress();
    if (request.address.isEmpty()) {
        notify({PrintNotice::Severity::Warn, t(QStringLiteral("Bluetooth Printer")), t(QStringLiteral("No Bluetooth printer configured")), 10000});
        return;
    }
    if (const BluetoothRoute &route = bluetoothRoute()) {
        // The catch covers only what the route throws during this call; a later failure has to
        // come back through notify() on the dispatch passed along.
        try {
            route(request, *this);
        } catch (const std::exception &error) {
            notify({PrintNotice::Severity::Error, t(QStringLiteral("Bluetooth print failed")), failureText(error), 10000});
        }
        return;
    }
    notify({PrintNotice::Severity::Error, t(QStringLiteral("Bluetooth print failed")),
            t(QStringLiteral("Bluetooth printing is not available in this build")), 10000});
}
