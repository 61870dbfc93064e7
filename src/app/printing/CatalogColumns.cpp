/*
 * Turns a list of entry heights into pages of three columns, greedily and in order. paginate()
 * walks the entries with one index, `next`, and one set of categories that already had their
 * heading; both carry over from column to column and from page to page. For each page it first
 * asks Filler::fits() whether all that remains would go in. Only then are the columns balanced;
 * otherwise Filler::fill() fills each one to the page height.
 */
#include "app/printing/CatalogColumns.h"

#include <QSet>

namespace {

// Part of each page stays unused as slack: 1000 of room is filled only to 980.
constexpr double Fill = 0.98;
// Twenty halvings narrow a height of 1000 down to about 0.001.
constexpr int Bisections = 20;

struct Filler
{
    const QList<CatalogColumns::Entry> &entries;
    const CatalogColumns::Metrics &metrics;

    struct Result
    {
        CatalogColumns::Column column;
        // The first entry not taken, where the next column goes on.
        int next = 0;
        bool stopped = false; // a strict fill met an entry it could not take
    };

    // Fills one column from `from` up to `height`. A column always takes at least one entry,
    // unless the fill is strict (a test of whether the rest fits).
    Result fill(int from, double height, QSet<QString> &headed, bool strict) const
    {
        Result result;
        result.next = from;
        double used = 0;
        QString previous;
        bool empty = true;
        while (result.next < entries.size()) {
            const CatalogColumns::Entry &entry = entries.at(result.next);
            double header = 0;
            CatalogColumns::Item::Kind headerKind = CatalogColumns::Item::Heading;
            const bool needsHeader = !entry.category.isEmpty() && (empty || entry.category != previous);
            if (needsHeader) {
                // The set outlives the column, so a category seen before gets the hint even when
                // its entries come back after those of another category.
                if (headed.contains(entry.category)) {
                    header = metrics.hint;
                    headerKind = CatalogColumns::Item::Hint;
                } else {
                    header = empty ? metrics.headingTop : metrics.headingMid;
                }
            }
            // Exactly full still fits: with a height of 100, a top heading of 10 and entries of
            // 30, the sums are 40, 70 and 100, and the fourth entry stops the column. The
            // exception for an empty column places an entry taller than the page, so paginate()
            // keeps moving on.
            if (used + header + entry.height > height && (!empty || strict)) {
                result.stopped = true;
                break;
            }
            if (needsHeader) {
                result.column.append({headerKind, int(result.next)});
                headed.insert(entry.category);
            }
            result.column.append({CatalogColumns::Item::Product, int(result.next)});
            used += header + entry.height;
            previous = entry.category;
            empty = false;
            ++result.next;
        }
        return result;
    }

    // Whether everything from `from` fits into three columns of `height`.
    bool fits(int from, double height, QSet<QString> headed) const
    {
        // `headed` is a copy here: a trial must not mark categories, or the real fill would print
        // hints in place of headings.
        int next = from;
        for (int c = 0; c < 3; ++c) {
            const Result column = fill(next, height, headed, true);
            next = column.next;
            if (next >= entries.size())
                return true;
        }
        return false;
    }
};

} // namespace

QList<CatalogColumns::Page> CatalogColumns::paginate(const QList<Entry> &entries, const Metrics &metrics, double firstPageHeight,
                                                     double pageHeight)
{
    const Filler filler{entries, metrics};
    QList<Page> pages;
    QSet<QString> headed;
    int next = 0;
    while (next < entries.size()) {
        const double height = (pages.isEmpty() ? firstPageHeight : pageHeight) * Fill;
        Page page;
        if (filler.fits(next, height, headed)) {
            // The rest fits on this page: find the lowest first two columns that still hold it.
            double low = 0;
            // `high` is at each step a height that passed fits(), starting with the full height,
            // so the columns filled from it hold the rest.
            double high = height;
            for (int i = 0; i < Bisections; ++i) {
                const double middle = (low + high) / 2;
                if (filler.fits(next, middle, headed))
                    high = middle;
                else
                    low = middle;
            }
            const double heights[3] = {high, high, height};
            for (int c = 0; c < 3; ++c) {
                Filler::Result column = filler.fill(next, heights[c], headed, false);
                if (column.next == next && next < entries.size() && c < 2)
                    column = filler.fill(next, height, headed, false);
                page[c] = column.column;
                next = column.next;
            }
        } else {
            // Columns stay empty when an oversized entry was the last one left.
            for (int c = 0; c < 3 && next < entries.size(); ++c) {
                const Filler::Result column = filler.fill(next, height, headed, false);
                page[c] = column.column;
                next = column.next;
            }
        }
        pages.append(page);
    }
    return pages;
}

// Costs a heading as fill() does: headingTop only as the column's first item, headingMid further
// down.
double CatalogColumns::columnHeight(const Column &column, const QList<Entry> &entries, const Metrics &metrics)
{
    double used = 0;
    bool first = true;
    for (const Item &item : column) {
        switch (item.kind) {
        case Item::Heading:
            used += first ? metrics.headingTop : metrics.headingMid;
            break;
        case Item::Hint:
            used += metrics.hint;
            break;
        case Item::Product:
            used += entries.at(item.entry).height;
            break;
        }
        first = false;
    }
    return used;
}
