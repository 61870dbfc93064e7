#pragma once

#include "app/offers/PriceOffer.h"

#include <QList>
#include <QString>
#include <QVariant>

class SqlRow;

// One top-level product as the printed catalogue shows it. A product without its own price
// stands at the lowest price of its variants.
struct CatalogProduct
{
    qint64 id = 0;
    QString name;
    QString description;
    QString sku;
    QString barcode;
    double salePrice = 0;
    QString image;         // a data URL, or empty
    QVariant categoryId;   // null without a category
    QString categoryName;
    QString brandName;
    offers::PriceOffer offer;

    static CatalogProduct fromRow(const SqlRow &row);
};

// The products of one category heading; an empty name prints no heading.
struct CatalogGroup
{
    QString name;
    QList<CatalogProduct> products;
};

// Groups in the order each category first appears; products without a category form one
// group named "Uncategorized", last.
QList<CatalogGroup> groupByCategory(const QList<CatalogProduct> &products);
