-- A contact's account statement reads every document of the contact; without these the
-- documents tables were read whole for each statement.
CREATE INDEX IF NOT EXISTS idx_sales_customer ON sales (customer_id);
CREATE INDEX IF NOT EXISTS idx_sale_returns_customer ON sale_returns (customer_id);
CREATE INDEX IF NOT EXISTS idx_purchases_supplier ON purchases (supplier_id);
CREATE INDEX IF NOT EXISTS idx_purchase_returns_supplier ON purchase_returns (supplier_id);
-- The expenses page lists the newest expense dates first.
CREATE INDEX IF NOT EXISTS idx_expenses_date ON expenses (expense_date, id);
