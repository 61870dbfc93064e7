#pragma once

#include "host/sql/CheckedMap.h"
#include "host/sql/SqlRow.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// One component row of the combo form.
struct ComboComponentRow
{
    QVariant productId;  // none while no product is chosen
    double quantity = 1;
};

// Adding a combo component by a typed or scanned code.
class ComboScan
{
public:
    struct Result
    {
        bool found = false;
        QString message;  // the product and its new quantity, or why nothing was added
    };
    // Looks a code up among all products (by barcode or SKU) when no candidate carries it.
    using Lookup = std::function<std::optional<CheckedMap>(const QString &code)>;

    // A candidate whose barcode or SKU equals the code (any case) is taken; otherwise the
    // look-up decides: nothing, or a product that is not a candidate (a variation parent, a
    // combo, the combo itself), is refused with its message. A product already on a row
    // gains 1; else the first row without a product takes it, or a new row is added.
    static Result add(const QString &code, const SqlRows &candidates, QList<ComboComponentRow> &rows, const Lookup &lookup);
};
