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

void PrintDialogRoute::applyLayout(QPrinter &printer, const PrintLayout &layout)
{
    if (!layout.documentName.isEmpty())
        printer.setDocName(layout.documentName);
    printer.setFullPage(layout.fullPage);
    if (layout.page && layout.page->isValid()) {
        const PageSetup &page = *layout.page;
        const QSizeF portrait(qMin(page.widthMm, page.heightMm), qMax(page.widthMm, page.heightMm));
        printer.setPageSize(QPageSize(portrait, QPageSize::Millimeter));
        printer.setPageOrientation(page.isLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    if (layout.marginMm && *layout.marginMm >= 0) {
        const double m = *layout.marginMm;
        printer.setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Millimeter);
    }
}

void PrintDialogRoute::show(const QString &html, const PrintSettings &, const PrintLayout &layout)
{
    // After the current event: a receipt printed from inside a click handler must not
    // nest a modal loop in it.
    QMetaObject::invokeMethod(qApp, [html, layout] {
        QPrinter printer(QPrinter::HighResolution);
        applyLayout(printer, layout);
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
