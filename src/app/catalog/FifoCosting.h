#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// One cart or sale line to cost: the quantity is in the line's unit, `unitFactor` base
// units per unit.
struct CostLineInput
{
    qint64 productId = 0;
    QString productType;
    double quantity = 0;
    double unitFactor = 1;
};

// What a combo line takes of one component.
struct CostComponent
{
    qint64 productId = 0;
    double quantity = 0; // base units for the whole line
    bool allowStock = false;
    double baseUnitCost = 0;
};

struct CostedLine
{
    double total = 0;        // unrounded
    double unitCost = 0;     // per sold unit, 4 decimals
    double baseUnitCost = 0; // per base unit, 4 decimals
    std::optional<QList<CostComponent>> components; // combos only
};

struct CostedSale
{
    double total = 0; // unrounded sum of the lines
    QList<CostedLine> lines;
};

// The cost rules of the ledger: rounding of costs, the net cost of a purchase line, and
// first-in-first-out costs of whole carts.
class FifoCosting
{
public:
    static constexpr double COST_EPSILON = 1e-9;
    static constexpr int LAYER_PAGE_SIZE = 200;

    // 4 decimals, halves up; NaN, infinities and non-numbers give 0.
    static double round4(double value);
    static double round4(const QVariant &value);

    // Cost of one base unit of a purchase (or purchase return) line: `quantity`,
    // `unit_factor`, `unit_cost` (per unit of the line) and `discount` (money) of the line,
    // spread over the document's `discount` share of its `subtotal` when a document is given.
    static double netUnitCost(const QVariantMap &line, const std::optional<QVariantMap> &document = std::nullopt);

    // Costs every line with one tracker on the branch, in order, so a product on several
    // lines is costed against the same layers. A combo line takes its components.
    static CostedSale costSaleLines(const QList<CostLineInput> &lines, const QVariant &branch = {});

    // A number read from a stored or typed value: null, blank, NaN, infinities and
    // non-numbers give `fallback`.
    static double finiteOr(const QVariant &value, double fallback);
};
