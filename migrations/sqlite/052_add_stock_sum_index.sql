-- Stock is always summed from the ledger. An index holding every column those sums read
-- (the branch, the product, the direction, the quantity and the unit cost) lets SQLite
-- answer them from the index alone, without visiting the table's rows. Its leading
-- (branch_id, product_id) serves every look-up the older index served, so that one goes.
CREATE INDEX IF NOT EXISTS idx_stock_movements_stock_sum ON stock_movements (branch_id, product_id, type, quantity, unit_cost);
DROP INDEX IF EXISTS idx_stock_movements_branch_product;
-- Sums over every branch have no branch to lead with: without an index that starts with the
-- product, each product's sum would walk the whole ledger.
CREATE INDEX IF NOT EXISTS idx_stock_movements_product_sum ON stock_movements (product_id, type, quantity, unit_cost);
