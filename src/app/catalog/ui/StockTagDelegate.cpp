/*
 * Gives the tag delegate the direction colour and keeps signed quantities reading left to right.
 */
#include "app/catalog/ui/StockTagDelegate.h"

#include "app/catalog/ui/StockMovementTexts.h"

StockTagDelegate::StockTagDelegate(QObject *parent)
    : ToneTagDelegate([](const SqlRow &row) { return StockMovementTexts::toneOf(row.text(QStringLiteral("type"))); },
                      true, parent)
{
}
