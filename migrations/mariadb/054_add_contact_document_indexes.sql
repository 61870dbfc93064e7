-- A voucher and a contact's balance line read the open documents of one contact. The server
-- already keeps an index for each foreign key; these give it the same names as the SQLite
-- schema's, so the two stay alike. Each may run again after an interrupted start.
CREATE INDEX IF NOT EXISTS idx_sales_customer ON sales (customer_id);
CREATE INDEX IF NOT EXISTS idx_sale_returns_customer ON sale_returns (customer_id);
CREATE INDEX IF NOT EXISTS idx_purchases_supplier ON purchases (supplier_id);
CREATE INDEX IF NOT EXISTS idx_purchase_returns_supplier ON purchase_returns (supplier_id);
