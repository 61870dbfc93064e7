-- A contact's account statement reads every document of the contact by its contact column;
-- the same named indexes as the SQLite schema's, so the two stay alike. May run again after
-- an interrupted start.
CREATE INDEX IF NOT EXISTS idx_sales_customer ON sales (customer_id);
CREATE INDEX IF NOT EXISTS idx_sale_returns_customer ON sale_returns (customer_id);
CREATE INDEX IF NOT EXISTS idx_purchases_supplier ON purchases (supplier_id);
CREATE INDEX IF NOT EXISTS idx_purchase_returns_supplier ON purchase_returns (supplier_id);
-- The expenses page lists the newest expense dates first.
CREATE INDEX IF NOT EXISTS idx_expenses_date ON expenses (expense_date, id);
