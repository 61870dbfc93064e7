#pragma once

#include "app/printing/CatalogProduct.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class SettingStore;
struct CatalogDesign;

// What the printed catalogue needs besides its products: the options in effect, the shop's
// identity and the page's language.
struct CatalogPrintContext
{
    QJsonObject options;     // effective catalogue options
    QString heading;         // "Product Catalog", translated
    QString printedAt;       // "YYYY-MM-DD"
    QString currency;
    int digits = 2;
    QString storeName;
    QString logo;
    QString address;
    QString phone;
    QString mobile;
    bool allowSku = false;
    bool allowBarcode = false;
    bool rtl = false;
    QString lang = QStringLiteral("en");

    // From the shop's settings and the page's language, printed today.
    static CatalogPrintContext fromSettings(const SettingStore &settings);
    bool isOn(const char *option) const;
};

// The catalogue as one HTML document in one of the four designs, A4. The three-column
// designs are cut into pages here (CatalogColumns) from the heights the given function
// measures; the card grids start a new page before a row that would not fit.
class CatalogDocument
{
public:
    // The height in CSS pixels of an HTML fragment laid out `widthPx` wide; 0 or less when it
    // cannot be measured. The print engine's renderer is passed in by the screens.
    using MeasureHeight = std::function<double(const QString &html, double widthPx)>;

    static constexpr double PageWidthMm = 210;
    static constexpr double PageHeightMm = 297;

    struct Request
    {
        QList<CatalogGroup> groups;
        QString designId;
        CatalogPrintContext context;
        MeasureHeight measure;   // none: the estimates
        bool screen = false;     // previews separate pages by a dashed line
    };

    static QString build(const Request &request);
    // The store name and the heading, those present, joined by " - " (the print job's name).
    static QString title(const CatalogPrintContext &context);
    // The page margin of a design in millimetres.
    static double marginMm(const QString &designId);
};
