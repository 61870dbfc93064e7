-- A voucher and a contact's balance line read the open documents of one contact; without
-- an index on the contact column each of them read every sale, purchase or return.
CREATE INDEX IF NOT EXISTS idx_sales_customer ON sales (customer_id);
CREATE INDEX IF NOT EXISTS idx_sale_returns_customer ON sale_returns (customer_id);
CREATE INDEX IF NOT EXISTS idx_purchases_supplier ON purchases (supplier_id);
CREATE INDEX IF NOT EXISTS idx_purchase_returns_supplier ON purchase_returns (supplier_id);
