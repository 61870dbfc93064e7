#pragma once

#include <QString>

// Checks of the names that reach SQL text. Each `require…` throws AppError with the code
// INVALID_SQL_NAME before any statement is sent.
namespace sqlnames {

bool isIdentifier(const QString &name);       // products, unit_cost
bool isColumn(const QString &name);           // unit_cost, p.unit_cost, p.*
bool isTable(const QString &name);            // products, products as p
// A column or a function of columns such as COALESCE(p.parent_id, p.id): identifiers, dots,
// commas, blanks and balanced parentheses only, so no literal or operator can get in.
bool isKeyExpression(const QString &expression);
void requireKeyExpression(const QString &expression);
void requireIdentifier(const QString &name);
void requireColumn(const QString &name);
void requireTable(const QString &name);
// Comparison operators of conditions; returns the canonical spelling ("LIKE" as "like").
QString requireOperator(const QString &op);
// The operators a join may use (plain comparisons only).
void requireComparison(const QString &op);

} // namespace sqlnames
