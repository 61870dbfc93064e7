#include "app/printing/ui/PrintDialogRoute.h"

#include "app/i18n/Translator.h"
#include "app/printing/PrintDispatch.h"
#include "app/shell/ui/ToastService.h"
#include "host/print/engine/DocumentRenderer.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPointer>

void PrintDialogRoute::install()
{
    PrintDispatch::setDialogRoute(&PrintDialogRoute::show);
    PrintDispatch::setNoticeSink(&PrintDialogRoute::showNotice);
}

void PrintDialogRoute::show(const QString &html, const PrintSettings &)
{
    // After the current event: a receipt printed from inside a click handler must not
    // nest a modal loop in it.
    QMetaObject::invokeMethod(qApp, [html] {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle(t(QStringLiteral("Print")));
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [html](QPrinter *target) { DocumentRenderer::renderPages(html, *target); });
        dialog.exec();
    }, Qt::QueuedConnection);
}

void PrintDialogRoute::showNotice(const PrintNotice &notice)
{
    ToastService &toasts = ToastService::current();
    if (notice.severity == PrintNotice::Severity::Warn)
        toasts.warn(notice.summary, notice.detail, notice.lifeMs);
    else
        toasts.error(notice.summary, notice.detail, notice.lifeMs);
}
