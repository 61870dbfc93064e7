/*
 * Turns a code into a change of the combo form's rows in two stages: it first settles on one
 * candidate, by the code itself or by the id of the looked-up product, then raises, fills or
 * appends a row for it. Rows are changed in place, and every refusal returns before the second
 * stage, so a failed add leaves them as they were.
 */
#include "app/catalog/ComboScan.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"

ComboScan::Result ComboScan::add(const QString &code, const SqlRows &candidates, QList<ComboComponentRow> &rows,
                                 const Lookup &lookup)
{
    const QString text = code.trimmed();
    if (text.isEmpty())
        return {false, t(QStringLiteral("No results found"))};
    std::optional<SqlRow> chosen;
    for (const SqlRow &candidate : candidates) {
        if (candidate.text(QStringLiteral("barcode")).compare(text, Qt::CaseInsensitive) == 0
            || candidate.text(QStringLiteral("sku")).compare(text, Qt::CaseInsensitive) == 0) {
            chosen = candidate;
            break;
        }
    }
    if (!chosen) {
        // An empty Lookup is allowed and counts as finding no product.
        const std::optional<CheckedMap> product = lookup ? lookup(text) : std::nullopt;
        if (!product)
            return {false, t(QStringLiteral("No product matches \"{code}\""), {{QStringLiteral("code"), text}})};
        const qint64 id = product->value(QStringLiteral("id")).toLongLong();
        for (const SqlRow &candidate : candidates) {
            if (candidate.toInt(QStringLiteral("id")) == id)
                chosen = candidate;
        }
        if (!chosen)
            return {false, product->value(QStringLiteral("name")).toString() + QStringLiteral(" — ")
                               + t(QStringLiteral("This product cannot be used as a component"))};
    }
    const qint64 id = chosen->toInt(QStringLiteral("id"));
    const QString name = chosen->text(QStringLiteral("name"));
    // This pass must finish before a row without a product is filled: with rows [none, 7], adding
    // product 7 raises the second row from 1 to 2 instead of putting 7 on both.
    for (ComboComponentRow &row : rows) {
        if (!row.productId.isNull() && row.productId.toLongLong() == id) {
            row.quantity += 1;
            return {true, name + QStringLiteral(" × ") + num::shortest(row.quantity)};
        }
    }
    for (ComboComponentRow &row : rows) {
        if (row.productId.isNull()) {
            row.productId = id;
            row.quantity = 1;
            return {true, name + QStringLiteral(" × 1")};
        }
    }
    rows.append({id, 1});
    return {true, name + QStringLiteral(" × 1")};
}
