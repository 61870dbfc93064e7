/*
 * Sets up the browser so that text can be selected with the mouse but no link is opened, and lets
 * PrintTextDocument decide which resources the HTML may load.
 */
#include "app/admin/ui/CatalogPreviewView.h"

#include "host/print/engine/PrintTextDocument.h"

CatalogPreviewView::CatalogPreviewView(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("catalogPreview"));
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    document()->setDocumentMargin(12);
}

QVariant CatalogPreviewView::loadResource(int type, const QUrl &name)
{
    return PrintTextDocument::allowedResource(type, name);
}
