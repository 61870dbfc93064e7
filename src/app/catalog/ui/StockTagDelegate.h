#pragma once

#include "app/catalog/ui/ToneTagDelegate.h"

// Draws a ledger cell as a tag in its row's direction colour: success for stock in, danger
// for stock out.
class StockTagDelegate : public ToneTagDelegate
{
    Q_OBJECT
public:
    explicit StockTagDelegate(QObject *parent = nullptr);
};
