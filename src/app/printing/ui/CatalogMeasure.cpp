/*
 * Passes the print engine's height of an HTML document, for a given width, through.
 */
#include "app/printing/ui/CatalogMeasure.h"

#include "host/print/engine/DocumentRenderer.h"

namespace CatalogMeasure {

double height(const QString &html, double widthPx)
{
    return DocumentRenderer::documentHeight(html, widthPx);
}

} // namespace CatalogMeasure
