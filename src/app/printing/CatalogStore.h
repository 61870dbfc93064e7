#pragma once

#include "app/printing/CatalogProduct.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class PageSession;

// The products of the catalogue page: the active top-level products available in the active
// branch, filtered by a search and by categories or brands, by category name then name. A
// normal fetch keeps at most LIMIT products and says when there were more.
class CatalogStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int LIMIT = 500;

    struct Option
    {
        qint64 id = 0;
        QString name;
    };

    explicit CatalogStore(QObject *parent = nullptr);

    QString search;
    QList<qint64> categoryIds;
    QList<qint64> brandIds;
    bool printAll = false;

    const QList<CatalogProduct> &products() const { return m_products; }
    const QList<Option> &categories() const { return m_categories; }
    const QList<Option> &brands() const { return m_brands; }
    bool fetched() const { return m_fetched; }
    bool truncated() const { return m_truncated; }
    int total() const { return int(m_products.size()); }

    // The active categories and brands, by name.
    void loadFilters();
    // Reads the products for the current filters; images only when `withImages`.
    void fetch(bool withImages);
    // Empties the filters and the products.
    void reset();

    // The first `count` products that have an image, in the catalogue's order (the settings
    // page's preview).
    static QList<CatalogProduct> sampleCatalogProducts(int count = 12);
    // Eight made-up products for a preview when the shop has none with images.
    static QList<CatalogProduct> builtInSamples();

signals:
    void changed();

private:
    QList<CatalogProduct> m_products;
    QList<Option> m_categories;
    QList<Option> m_brands;
    bool m_fetched = false;
    bool m_truncated = false;
};
