#include "app/catalog/ui/StockMovementTexts.h"

#include "app/i18n/Translator.h"
#include "app/shell/Formatting.h"
#include "app/shell/ui/UiTheme.h"

QString StockMovementTexts::typeLabel(const QString &type)
{
    return type == QLatin1String("out") ? t("Stock Out") : t("Stock In");
}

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

QString StockMovementTexts::documentLabel(const SqlRow &row)
{
    const QString source = row.text(QStringLiteral("source_type")).trimmed();
    if (source.isEmpty())
        return {};
    QString kind;
    if (source == QLatin1String("sale"))
        kind = t("Sale");
    else if (source == QLatin1String("sale_return"))
        kind = t("Sales Return");
    else if (source == QLatin1String("purchase"))
        kind = t("Purchase");
    else if (source == QLatin1String("purchase_return"))
        kind = t("Purchase Return");
    else if (source == QLatin1String("opening"))
        kind = t("Opening Stock");
    else
        kind = t(titleCase(source));
    const QString reference = row.text(QStringLiteral("reference")).trimmed();
    return reference.isEmpty() ? kind : kind + QLatin1Char(' ') + reference;
}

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
