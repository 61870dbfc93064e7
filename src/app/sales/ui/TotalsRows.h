#pragma once

#include "app/data/DocumentTotals.h"

#include <QString>

#include <functional>

class DialogShow;

// The five figures of a sale or a sales return as rows of its details dialog, each written
// by `money`.
void addTotalsRows(DialogShow &dialog, const DocumentTotals &totals, const std::function<QString(double)> &money);
