#pragma once

#include "app/operations/ShiftTotals.h"

#include <QVariant>

// The shift rows' running totals, written by the database as increments so that writers
// that follow one another (or another device) never lose a delta, and summed again from
// the documents at closing.
namespace shiftledger {

// Adds `delta` to the shift's totals in one statement and recomputes net sales and net
// purchases from the new values. Nothing runs for an empty shift id or a zero delta.
void applyTotals(const QVariant &shiftId, const ShiftTotals &delta, const QString &now);

// Every total but cash in, summed again from the shift's documents. Cash sales count what
// the drawer received at checkout: min(grand total, max(0, paid amount less the sale's later
// payments)); the later payments count as cash in when they were made. Received cash
// purchases count what was paid at entry alike (later payments are cash out of their own).
ShiftTotals summarize(const QVariant &shiftId);
// The one statement behind summarize; every "?" takes the shift id.
const QString &summarizeSql();

} // namespace shiftledger
