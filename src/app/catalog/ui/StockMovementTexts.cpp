/*
 * Turns the raw columns of a ledger row into translated texts and a colour. The type, quantity and
 * tone methods share one rule: "out" is stock out and anything else counts as stock in, so sign,
 * label and colour agree. documentWarning() builds on documentLabel(), which in turn combines the
 * source's name with the reference.
 */
#include "app/catalog/ui/StockMovementTexts.h"

#include "app/data/StoredEnums.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/UiTheme.h"

QString StockMovementTexts::typeLabel(const QString &type)
{
    return type == QLatin1String("out") ? t("Stock Out") : t("Stock In");
}

// The sign and its space always take two characters, and the details dialog relies on that when it
// cuts them off. Without a unit the text ends after the number, as in "+ 5".
QString StockMovementTexts::quantityLabel(const SqlRow &row)
{
    const bool out = row.text(QStringLiteral("type")) == QLatin1String("out");
    QString unit = row.text(QStringLiteral("unit_short_name"));
    if (unit.isEmpty())
        unit = row.text(QStringLiteral("unit_name"));
    QString text = (out ? QStringLiteral("- ") : QStringLiteral("+ ")) + formatQuantity(row.value(QStringLiteral("quantity")));
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    return text;
}

QString StockMovementTexts::reasonLabel(const SqlRow &row)
{
    const QString reason = row.text(QStringLiteral("reason")).trimmed();
    return reason.isEmpty() ? QStringLiteral("-") : t(titleCase(reason));
}

namespace {

QString documentKindLabel(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Sale:
        return t("Sale");
    case DocumentKind::SaleReturn:
        return t("Sales Return");
    case DocumentKind::Purchase:
        return t("Purchase");
    case DocumentKind::PurchaseReturn:
        return t("Purchase Return");
    }
    return {};
}

// Known document kinds come first, then opening stock; any other source is shown by its own
// title-cased text, so a new source still gets a label.
QString sourceLabel(const QString &source)
{
    if (const std::optional<DocumentKind> kind = documentKindOf(source))
        return documentKindLabel(*kind);
    if (source == StockSourceType::Opening)
        return t("Opening Stock");
    return t(titleCase(source));
}

} // namespace

// An empty source gives an empty label even if the row has a reference, which may have been typed
// by hand.
QString StockMovementTexts::documentLabel(const SqlRow &row)
{
    const QString source = row.text(QStringLiteral("source_type")).trimmed();
    if (source.isEmpty())
        return {};
    const QString kind = sourceLabel(source);
    const QString reference = row.text(QStringLiteral("reference")).trimmed();
    return reference.isEmpty() ? kind : kind + QLatin1Char(' ') + reference;
}

// Meant for rows with a source; without one the {document} placeholder would be filled with
// nothing.
QString StockMovementTexts::documentWarning(const SqlRow &row, bool deleting)
{
    const QVariantMap params{{QStringLiteral("document"), documentLabel(row)}};
    return deleting ? t("This movement was written by {document}. Deleting it changes the stock without changing "
                        "that document. Delete it anyway?",
                        params)
                    : t("This movement was written by {document}. Saving changes the stock without changing that "
                        "document. Save anyway?",
                        params);
}

QColor StockMovementTexts::toneOf(const QString &type)
{
    const UiColors &colors = UiTheme::colors();
    return type == QLatin1String("out") ? colors.danger : colors.success;
}
