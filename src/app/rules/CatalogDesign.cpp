/*
 * Holds the fixed table of catalogue designs and applies it to a set of options.
 * effectiveCatalogOptions() finds its design through findCatalogDesign(), then overwrites with
 * false what the design or the shop's flags rule out. It changes its own copy, so the caller's
 * object stays as it was.
 */
#include "app/rules/CatalogDesign.h"

const QList<CatalogDesign> &CatalogDesign::CATALOG_DESIGNS()
{
    // The three booleans closing each entry are showsImage, showsDescription and showsBrand, in
    // that order. The list is built once and kept, which is why findCatalogDesign() can return
    // references into it.
    static const QList<CatalogDesign> designs{
        {QStringLiteral("image_grid"), QStringLiteral("grid"), 4, QStringLiteral("Image Grid"),
         QStringLiteral("Product cards with photo, name and price, four to a row. A compact photo catalog"),
         QStringLiteral("pi pi-th-large"), true, true, false},
        {QStringLiteral("photo_showcase"), QStringLiteral("grid"), 3, QStringLiteral("Photo Showcase"),
         QStringLiteral("Three columns of large portrait photos with the brand above each name. Puts the product image first"),
         QStringLiteral("pi pi-sparkles"), true, true, true},
        {QStringLiteral("column_list"), QStringLiteral("columns"), 3, QStringLiteral("Column List"),
         QStringLiteral("Three columns of name · dotted leader · price, grouped by category. Fits the most products on a page"),
         QStringLiteral("pi pi-book"), false, true, false},
        {QStringLiteral("bold_board"), QStringLiteral("columns"), 3, QStringLiteral("Bold Board"),
         QStringLiteral("High-contrast board with dark category bars and three compact price columns. Readable from a distance"),
         QStringLiteral("pi pi-table"), false, false, false},
    };
    return designs;
}

const QString &CatalogDesign::DEFAULT_CATALOG_DESIGN()
{
    static const QString id = QStringLiteral("image_grid");
    return id;
}

const CatalogDesign &findCatalogDesign(const QString &id)
{
    const QList<CatalogDesign> &designs = CatalogDesign::CATALOG_DESIGNS();
    for (const CatalogDesign &design : designs) {
        if (design.id == id)
            return design;
    }
    // The fallback is the first entry, not a lookup of DEFAULT_CATALOG_DESIGN(), so "image_grid"
    // has to stay first for the two to agree.
    return designs.first();
}

QJsonObject effectiveCatalogOptions(QJsonObject options, const QString &designId, const CatalogFeatureFlags &flags)
{
    const CatalogDesign &design = findCatalogDesign(designId);
    // Options are only switched off here: a permitted one keeps its stored value, or stays absent.
    if (!design.showsImage)
        options.insert(QStringLiteral("show_image"), false);
    if (!design.showsDescription)
        options.insert(QStringLiteral("show_description"), false);
    if (!design.showsBrand || !flags.allowBrand)
        options.insert(QStringLiteral("show_brand"), false);
    // One option covers both codes, so it is forced off only when neither is allowed.
    if (!flags.allowSku && !flags.allowBarcode)
        options.insert(QStringLiteral("show_code"), false);
    if (!flags.allowCategory)
        options.insert(QStringLiteral("group_by_category"), false);
    return options;
}
