/*
 * Turns one field of a row into the text shown for its column kind, with helpers for durations and
 * the yes/no colour. Kinds without a format of their own end in the trimmed value. Nothing is
 * stored here, so lists and detail dialogs can share the functions.
 */
#include "app/catalog/ui/MasterDataCells.h"

#include "app/catalog/FormValue.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/UiTheme.h"

QString MasterDataCells::durationTypeLabel(const QString &type)
{
    if (type == QLatin1String("years"))
        return t(QStringLiteral("Years"));
    if (type == QLatin1String("days"))
        return t(QStringLiteral("Days"));
    // Any type other than years and days, an empty one included, reads as months.
    return t(QStringLiteral("Months"));
}

QString MasterDataCells::durationText(const QVariant &value, const QString &type)
{
    return num::shortest(FormValue::number(value)) + QLatin1Char(' ') + durationTypeLabel(type);
}

QColor MasterDataCells::yesNoTone(const QVariant &value)
{
    return FormValue::truthy(value) ? UiTheme::colors().info : UiTheme::colors().muted;
}

QString MasterDataCells::text(MasterDataColumn::Kind kind, const QString &field, const SqlRow &row)
{
    const QVariant value = row.value(field);
    switch (kind) {
    case MasterDataColumn::Kind::YesNoTag:
        return FormValue::truthy(value) ? t(QStringLiteral("Yes")) : t(QStringLiteral("No"));
    case MasterDataColumn::Kind::Percent:
        return num::toFixed(FormValue::number(value), 2) + QLatin1Char('%');
    case MasterDataColumn::Kind::Duration:
        // The unit sits in a second field of the same row, so the row has to carry duration_type
        // beside the number.
        return durationText(value, row.text(QStringLiteral("duration_type")));
    case MasterDataColumn::Kind::Money:
        // Zero and negative amounts read as "Free" instead of a money amount.
        return FormValue::number(value) > 0 ? formatMoney(value) : t(QStringLiteral("Free"));
    case MasterDataColumn::Kind::Updated:
        return formatRelativeTime(value).value_or(QStringLiteral("-"));
    case MasterDataColumn::Kind::Created:
        return formatDateTime(value).value_or(QStringLiteral("-"));
    case MasterDataColumn::Kind::Values:
    case MasterDataColumn::Kind::Text:
    case MasterDataColumn::Kind::Name:
    case MasterDataColumn::Kind::Active:
        break;
    }
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? QStringLiteral("-") : text;
}
