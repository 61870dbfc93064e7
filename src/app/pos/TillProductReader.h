#pragma once

#include "app/data/QueryBuilder.h"
#include "app/data/SqlStatement.h"
#include "app/pos/TillProduct.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QVariantMap>

#include <stop_token>

// Reads the rows of the till's product grid: active top-level products (single, variation
// parent, combo) available in the active branch, with their stock summed from the ledger,
// their variant, unit, modifier and offer figures and their search text.
//
// Made on the GUI thread, it fixes there what depends on the session (the active branch, the
// offers valid now); a copy may then read on a worker thread, since it only runs statements
// through the data store.
class TillProductReader
{
public:
    // Rows per slice of the whole-catalogue read: a slice's statements take a few
    // milliseconds, so a scan at the till never waits long behind a worker.
    static constexpr int SLICE_SIZE = 1'000;

    TillProductReader();

    // Every row, by name, read in slices. A stop request ends it between slices with what
    // it has.
    QList<TillProduct> readAll(std::stop_token stop = {}, int sliceSize = SLICE_SIZE) const;
    // Up to `limit` rows after `last` in the grid's order (none: from the start).
    QList<TillProduct> readPage(const TillProduct *last, qint64 limit) const;
    // The rows of these products that the grid may list, by name.
    QList<TillProduct> readIds(const QList<qint64> &ids) const;
    // The image of every listed product that has one, or of these products only.
    QHash<qint64, QString> readImages() const;
    QHash<qint64, QString> readImages(const QList<qint64> &ids) const;
    // Whether the grid may list more than `count` products (before the stock and search
    // rules); reads at most `count` rows.
    bool listsMoreThan(qint64 count) const;

    // The statements of readPage, of readAll's slices, of readIds and of readImages by ids
    // (plan tests).
    SqlStatement pageStatement(const TillProduct *last, qint64 limit) const;
    SqlStatement sliceStatement(const TillProduct *last, qint64 limit) const;
    SqlStatement rowsStatement(const QList<qint64> &ids) const;
    SqlStatement imagesStatement(const QList<qint64> &ids) const;

    // The listed products whose rows a sale changed: those whose stock it moved, their
    // variation parents and the combos built from them.
    static QList<qint64> changedBySale(qint64 saleId);

    // The grid's order: by name code point by code point (as the page query orders on both
    // engines), then by id.
    static bool before(const TillProduct &a, const TillProduct &b);

private:
    // Names in the grid's order (code point by code point on every engine), or in the
    // engine's own, which its name index holds.
    enum class Order { Grid, Engine };
    // What the whole-list read looks up once instead of per row or per slice: every
    // product's stock, the valid price offers and the products any valid offer names.
    struct WholeFigures
    {
        QHash<qint64, double> stock;
        QHash<qint64, QVariantMap> offers; // by product: the offer columns of the row query
        QSet<qint64> anyOffer;
        QHash<qint64, int> units;     // pack units by product
        QHash<qint64, int> modifiers; // active modifiers by product
    };
    WholeFigures readWholeFigures(std::stop_token stop) const;

    // `bare`: without the offer columns (the whole-list read takes them from WholeFigures).
    QueryBuilder pageQuery(const TillProduct *last, qint64 limit, Order order, bool bare = false) const;
    // The product's name with its stored type (a text, or a blob another tool wrote).
    static QVariant storedName(const TillProduct &product);
    QueryBuilder rowsQuery(const QList<qint64> &ids) const;
    static QueryBuilder byIds(const QueryBuilder &listedQuery, const QVariantList &ids);
    // Appends the tiles of the row query's answer to `products`.
    void assemble(const SqlRows &rows, QList<TillProduct> &products) const;
    // Appends the tiles of a slice of the bare row query, read row by row into the list,
    // their figures taken from `whole`.
    void assembleSlice(QueryBuilder slice, QList<TillProduct> &products, const WholeFigures &whole) const;
    void complete(QList<TillProduct> &products, qsizetype from, const WholeFigures *whole, QList<QVariantMap> offerRows) const;

    QueryBuilder m_rows;   // the row query, unrestricted and unordered
    QueryBuilder m_bare;   // the same without its offer columns
    SqlStatement m_offerRows;   // every valid price offer's columns, by product
    SqlStatement m_offeredIds;  // (id, has_any_offer) of every product an offer names
    QueryBuilder m_listed; // the listed products' ids
    QueryBuilder m_images; // the listed products' images
    qint64 m_branch = 0;   // the active branch, whose stock the tiles show
    int m_hasOffer = 0;    // positions of the two offer flags in the row query
    int m_hasAnyOffer = 0;
};
