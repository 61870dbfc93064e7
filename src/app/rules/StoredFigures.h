#pragma once

#include "app/rules/FigureRule.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The figures the catalogue, the contacts, the offers and the installment plans keep, column
// by column: the figure rule their stores write each by, and what a restore lets back in, so a
// figure no store would write never arrives through a backup either. Where a column holds a
// percentage or an amount by the row's own kind (a commission, a tier, an offer's value), the
// row's text columns decide.
class StoredFigures
{
public:
    struct Column
    {
        const char *title; // message key of the field's label
        FigureRule rule;   // what the stores write
        // What a restore lets back in, where rows an earlier build wrote may hold more (a
        // credit limit below 0, which has always meant none).
        std::optional<FigureRule> kept = std::nullopt;

        FigureRule keptRule() const { return kept.value_or(rule); }
    };
    // A text column of the same row, as stored ("" when absent).
    using Sibling = std::function<QString(const char *column)>;

    // The rule of `table`.`column` for a row whose other columns `sibling` reads (without
    // one, a column of either kind is held to the amount's rule), or none for a column this
    // table does not hold to a rule.
    static std::optional<Column> of(const QString &table, const QString &column, const Sibling &sibling = {});

    // The figure a store writes there from a typed value: blank as `blank`, anything else
    // as the rule allows (throws AppError INVALID_FIGURE with the field's message).
    static double require(const QString &table, const QString &column, const QVariant &value, double blank = 0,
                          const Sibling &sibling = {});
};
