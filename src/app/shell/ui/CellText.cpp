/*
 * Formats times for display through the shared formatting rules, with a dash where they yield
 * nothing.
 */
#include "app/shell/ui/CellText.h"

#include "app/rules/Formatting.h"

QString CellText::relative(const QVariant &value)
{
    return formatRelativeTime(value).value_or(QStringLiteral("-"));
}

QString CellText::dateTime(const QVariant &value)
{
    return formatDateTime(value).value_or(QStringLiteral("-"));
}
