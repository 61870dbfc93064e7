#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// One look of the printed product catalogue: two card grids and two dense three-column lists.
// Which parts of an entry a design can show decides which catalogue options take effect.
struct CatalogDesign
{
    QString id;
    QString layout;  // "grid" or "columns"
    int columns = 3;
    QString title;   // translation keys
    QString hint;
    QString icon;    // a menu icon name
    bool showsImage = false;
    bool showsDescription = false;
    bool showsBrand = false;

    bool isColumnLayout() const { return layout == QLatin1String("columns"); }

    // The four designs, in the order the settings page shows them.
    static const QList<CatalogDesign> &CATALOG_DESIGNS();
    static const QString &DEFAULT_CATALOG_DESIGN();
};

// The design of `id`; any other or empty id reads as the default ("image_grid").
const CatalogDesign &findCatalogDesign(const QString &id);

// The shop switches that decide which catalogue options can apply at all.
struct CatalogFeatureFlags
{
    bool allowBrand = false;
    bool allowSku = false;
    bool allowBarcode = false;
    bool allowCategory = false;
};

// The stored options with what the design or the shop's switches cannot show turned off.
// The settings store's reading and the settings page's preview both use this one rule.
QJsonObject effectiveCatalogOptions(QJsonObject options, const QString &designId, const CatalogFeatureFlags &flags);
