#pragma once

#include <QList>
#include <QString>

#include <array>

// Lays the entries of a three-column catalogue onto pages, from their measured heights: each
// category starts with its heading, a category that goes on in a later column starts that
// column with a continuation hint, no entry is split, and the last page is balanced so its
// three columns end at about the same height.
class CatalogColumns
{
public:
    struct Metrics
    {
        double headingTop = 0;   // a heading at the top of a column
        double headingMid = 0;   // a heading below other entries
        double hint = 0;         // the continuation hint
    };

    struct Entry
    {
        QString category;        // empty: no heading
        double height = 0;
    };

    struct Item
    {
        enum Kind { Heading, Hint, Product };
        Kind kind = Product;
        int entry = 0;           // the entry this item belongs to
    };

    using Column = QList<Item>;
    using Page = std::array<Column, 3>;

    // `firstPageHeight` is the room below the document head; both heights are taken at 98 %.
    static QList<Page> paginate(const QList<Entry> &entries, const Metrics &metrics, double firstPageHeight, double pageHeight);

    // The height the items of one column take.
    static double columnHeight(const Column &column, const QList<Entry> &entries, const Metrics &metrics);
};
