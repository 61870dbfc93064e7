/*
 * Connects the printing screens to the shell at start. registerPrintingPages() registers three
 * pages with the router, installs the purchase labels dialog behind its opener and hands
 * catalogPreview() to CatalogPreviewSource. The preview function builds its document afresh on
 * each call, from the session's settings overlaid with the request's options.
 */
#include "app/printing/ui/PrintingRoutes.h"

#include "app/printing/CatalogDocument.h"
#include "app/printing/CatalogStore.h"
#include "app/printing/ui/BarcodeLabelsPage.h"
#include "app/printing/ui/CatalogMeasure.h"
#include "app/printing/ui/CatalogPage.h"
#include "app/printing/ui/CategoryPrintersPage.h"
#include "app/printing/ui/PrintLabelsDialog.h"
#include "app/shell/CatalogPreviewSource.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"

namespace {

// The settings page's preview: the catalogue of a few products with images, or the
// built-in samples when the shop has none to show.
QString catalogPreview(PageSession &session, const CatalogPreviewSource::Request &request)
{
    CatalogDocument::Request document;
    document.designId = request.designId;
    document.context = CatalogPrintContext::fromSettings(session.settings());
    // The request's options replace those from the stored settings, so the preview follows the
    // request, not what is saved.
    document.context.options = request.options;
    document.context.allowSku = request.allowSku;
    document.context.allowBarcode = request.allowBarcode;
    QList<CatalogProduct> products;
    // A failed read is treated like a shop with no products to show: the list ends up empty and
    // the built-in samples take over.
    try {
        products = CatalogStore::sampleCatalogProducts();
    } catch (const std::exception &) {
        products.clear();
    }
    const bool samples = products.isEmpty();
    if (samples)
        products = CatalogStore::builtInSamples();
    // The out pointer is optional; a caller that passes null is simply not told whether samples
    // were used.
    if (request.usedSamples)
        *request.usedSamples = samples;
    // Without grouping, all products go into a single group with an empty name.
    document.groups = request.options.value(QStringLiteral("group_by_category")).toBool() ? groupByCategory(products)
                                                                                          : QList<CatalogGroup>{{QString(), products}};
    document.measure = &CatalogMeasure::height;
    document.screen = true;
    return CatalogDocument::build(document);
}

} // namespace

void registerPrintingPages()
{
    Router::registerPage(QStringLiteral("category-printers.index"), {QStringLiteral("category_printers.list")}, &CategoryPrintersPage::create);
    Router::registerPage(QStringLiteral("barcode-labels.index"), {QStringLiteral("barcode_labels.view")}, &BarcodeLabelsPage::create);
    Router::registerPage(QStringLiteral("catalog.index"), {QStringLiteral("catalog.view")}, &CatalogPage::create);
    PrintLabelsDialog::install();
    CatalogPreviewSource::install(&catalogPreview);
}
