#pragma once

// The routes `sales.index` and `sales-returns.index`, and the refund of the till's latest
// invoices.
void registerSalesPages();
