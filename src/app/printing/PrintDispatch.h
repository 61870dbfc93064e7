#pragma once

#include "app/printing/BluetoothPrintRequest.h"
#include "app/printing/PrintLayout.h"
#include "app/printing/PrintNotice.h"
#include "app/printing/PrintSettings.h"
#include "app/printing/ReceiptDocument.h"
#include "app/printing/ShiftReport.h"
#include "host/dispatch/PageSetup.h"

#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

#include <functional>
#include <optional>

class PageSession;

// Where every printed document goes, by print mode: "preview" the print dialog, "silent"
// the named system printer (the dialog when none is named or the printer refuses the job),
// "silent_bt" the Bluetooth printer, "stop" nowhere. Nothing here throws to the caller or
// waits for the printing: failures become notices (toasts).
class PrintDispatch : public QObject
{
    Q_OBJECT
public:
    using Invoke = std::function<QFuture<QJsonValue>(const QString &command, const QJsonObject &args)>;
    // Shows the system print dialog for a finished document (installed by the screens).
    using DialogRoute = std::function<void(const QString &html, const PrintSettings &settings, const PrintLayout &layout)>;
    // Sends a document to a Bluetooth printer; failures are reported through notify().
    using BluetoothRoute = std::function<void(const BluetoothPrintRequest &request, PrintDispatch &dispatch)>;

    explicit PrintDispatch(PageSession &session, QObject *parent = nullptr);
    // `invoke` calls a host command; the host bridge of the running program when empty.
    explicit PrintDispatch(Invoke invoke = {}, QObject *parent = nullptr);

    // Shows a notice to the user (installed by the screens: a toast).
    using NoticeSink = std::function<void(const PrintNotice &notice)>;

    static void setDialogRoute(DialogRoute route);
    static void setNoticeSink(NoticeSink sink);
    static void setBluetoothRoute(BluetoothRoute route);

    // A sale or return receipt; the mode defaults to the options' print mode.
    void printReceipt(const ReceiptDocument::Input &input, std::optional<QString> mode = {});
    // Any finished document; the mode defaults to "preview".
    void printDocument(const QString &html, const PrintSettings &settings = {}, const QString &mode = QStringLiteral("preview"),
                       std::optional<PageSetup> page = {});
    // A document with its own paper, margins and name (A4 lists, labels, the catalogue).
    void printDocument(const QString &html, const PrintSettings &settings, const QString &mode, const PrintLayout &layout);
    void printShiftReport(const ShiftReport &shift, const PrintSettings &settings, const QString &mode);

    void printHtml(const QString &html, const PrintSettings &settings, const QString &mode, std::optional<PageSetup> page);
    void printViaDialog(const QString &html, const PrintSettings &settings, const PrintLayout &layout = {});
    void printSilently(const QString &html, const PrintSettings &settings, const QString &printer, std::optional<PageSetup> page);
    // The named printer at the layout's page; with no printer, or when it refuses, the dialog
    // with that same layout.
    void printSilently(const QString &html, const PrintSettings &settings, const QString &printer, const PrintLayout &layout);

    static bool usesBluetooth(const QString &mode);

    // Reports a failure to the user (and to whoever listens).
    void notify(const PrintNotice &notice);

    const Invoke &invoker() const { return m_invoke; }

signals:
    void noticed(const PrintNotice &notice);
    // A document went to the print dialog (also when no dialog can be shown here).
    void dialogRequested(const QString &html);
    void dialogLayoutRequested(const QString &html, const PrintLayout &layout);
    // A silent job is in the printer's queue.
    void queued(const QString &printer);

private:
    void sendToBluetooth(BluetoothPrintRequest request);

    Invoke m_invoke;
};
