-- Reports, the dashboard and the lists read documents by their dates. Without an index on
-- the date each range read every document and, for the line reports, every line. A date
-- index serves every branch at once; the (branch, date) one serves a single branch and
-- every look-up the branch index served, so that one goes. In SQLite an index ends with
-- the row id, so the date index also hands over "newest first, then the highest id".
CREATE INDEX IF NOT EXISTS idx_sales_invoice_date ON sales (invoice_date);
CREATE INDEX IF NOT EXISTS idx_sales_branch_date ON sales (branch_id, invoice_date);
DROP INDEX IF EXISTS idx_sales_branch;
CREATE INDEX IF NOT EXISTS idx_sale_returns_return_date ON sale_returns (return_date);
CREATE INDEX IF NOT EXISTS idx_sale_returns_branch_date ON sale_returns (branch_id, return_date);
DROP INDEX IF EXISTS idx_sale_returns_branch;
CREATE INDEX IF NOT EXISTS idx_purchases_purchase_date ON purchases (purchase_date);
CREATE INDEX IF NOT EXISTS idx_purchases_branch_date ON purchases (branch_id, purchase_date);
DROP INDEX IF EXISTS idx_purchases_branch;
CREATE INDEX IF NOT EXISTS idx_purchase_returns_return_date ON purchase_returns (return_date);
CREATE INDEX IF NOT EXISTS idx_expenses_branch_date ON expenses (branch_id, expense_date);
DROP INDEX IF EXISTS idx_expenses_branch;
CREATE INDEX IF NOT EXISTS idx_shifts_start_time ON shifts (start_time, id);
-- A table's orders in a period, without reading every sale once per table.
CREATE INDEX IF NOT EXISTS idx_sales_table_date ON sales (table_id, invoice_date);
-- The offers report sums the lines an offer priced; few lines carry one.
CREATE INDEX IF NOT EXISTS idx_sale_items_offer ON sale_items (offer_id);
