-- First-in-first-out costing walks a product's receipts in a branch newest first, a page at
-- a time, each page following on from the last receipt read: in (branch, product, type,
-- time, id) order every page is a range of the index however many deliveries the product
-- has had. Without it every page sorted all of the product's receipts again.
CREATE INDEX IF NOT EXISTS idx_stock_movements_layers ON stock_movements (branch_id, product_id, type, occurred_at, id);
-- The low-stock count and report pick the stock-kept products with a minimum level; an index
-- holding those columns answers the pick without reading each product's row.
CREATE INDEX IF NOT EXISTS idx_products_stock_alert ON products (parent_id, is_active, allow_stock, min_stock_level, product_type);
-- A branch's sales, purchases and returns are listed newest first by id: (branch, id) hands
-- a page over in that order, where a (branch, date) index would sort the whole branch.
CREATE INDEX IF NOT EXISTS idx_sales_branch_list ON sales (branch_id, id);
CREATE INDEX IF NOT EXISTS idx_purchases_branch_list ON purchases (branch_id, id);
CREATE INDEX IF NOT EXISTS idx_sale_returns_branch_list ON sale_returns (branch_id, id);
