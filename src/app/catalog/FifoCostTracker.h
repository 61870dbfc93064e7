#pragma once

#include <QVariant>

#include <optional>
#include <unordered_map>
#include <vector>

// First-in-first-out costs over one branch's incoming movements, for one operation (a
// checkout, a manual movement, a return). Each product's layers are read once, on first
// use: the newest receipts that make up the quantity on hand, oldest first. Later movements
// are not seen. Reads only; writes nothing.
class FifoCostTracker
{
public:
    // The branch is the value's whole part when it is a finite number above 0, else the
    // active branch ("all" too).
    explicit FifoCostTracker(const QVariant &branch = {});

    qint64 branch() const { return m_branch; }

    // Total cost of `quantity` base units, unrounded; consumes the layers. A quantity beyond
    // the layers is costed at the newest incoming cost, else at the product's cost price.
    double take(qint64 productId, double quantity);
    // The cost of one base unit now: the oldest layer still holding stock, else the newest
    // incoming cost, else the cost price. Consumes nothing.
    double unitCost(qint64 productId);

private:
    struct Layer
    {
        double qty;
        double cost;
    };
    struct Entry
    {
        std::vector<Layer> queue; // oldest first
        std::optional<double> last;
        double fallback = 0;
        std::size_t head = 0; // first layer that may still hold stock
    };

    Entry &entry(qint64 productId);
    Entry load(qint64 productId) const;
    double shortfallCost(const Entry &entry) const;

    qint64 m_branch;
    std::unordered_map<qint64, Entry> m_entries;
};
