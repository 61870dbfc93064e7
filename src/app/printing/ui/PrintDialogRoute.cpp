#include "app/printing/ui/PrintDialogRoute.h"

#include "app/i18n/Translator.h"
#include "app/printing/PrintDispatch.h"
#include "app/shell/ui/ToastService.h"
#include "host/print/engine/DocumentPage.h"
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
    applyLayout(printer, QString(), layout);
}

void PrintDialogRoute::applyLayout(QPrinter &printer, const QString &html, const PrintLayout &layout)
{
    if (!layout.documentName.isEmpty())
        printer.setDocName(layout.documentName);
    printer.setFullPage(layout.fullPage);
    // The caller's paper, else the one the document names (a receipt's roll, an A4 sheet): the
    // same page as a silent print, never the printer's default paper.
    if (layout.page && layout.page->isValid()) {
        const PageSetup &page = *layout.page;
        printer.setPageSize(DocumentPage::exactPaper(page.widthMm, page.heightMm));
        printer.setPageOrientation(page.isLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    } else if (const std::optional<QPageLayout> own = html.isEmpty() ? std::nullopt : DocumentPage::ofDocument(html)) {
        printer.setPageLayout(*own);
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
        applyLayout(printer, html, layout);
        QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle(t(QStringLiteral("Print")));
        fitTools(dialog);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [html, layout](QPrinter *target) { paint(*target, html, layout); });
        dialog.exec();
    }, Qt::QueuedConnection);
}

void PrintDialogRoute::paint(QPrinter &printer, const QString &html, const PrintLayout &layout)
{
    // The system dialog puts the queue's default paper back (Letter on a queue without a
    // driver, whatever the document): the document's own paper is set again before painting.
    applyLayout(printer, html, layout);
    DocumentRenderer::renderPages(html, printer);
}

void PrintDialogRoute::fitTools(QPrintPreviewDialog &dialog)
{
    dialog.setStyleSheet(QStringLiteral("QComboBox QLineEdit { padding: 0; border: none; background: transparent; }"));
}

void PrintDialogRoute::showNotice(const PrintNotice &notice)
{
    ToastService &toasts = ToastService::current();
    if (notice.severity == PrintNotice::Severity::Warn)
        toasts.warn(notice.summary, notice.detail, notice.lifeMs);
    else
        toasts.error(notice.summary, notice.detail, notice.lifeMs);
}
