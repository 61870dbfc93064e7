-- The stock movements list shows the newest first, by time then id. Every branch's list reads
-- (time, id); a branch's list reads (branch, time, id), which also holds the columns a search
-- looks at, so that a search reads that index once in the list's order and finds the page
-- and the count without visiting the rows. Without them every page sorted the whole ledger.
CREATE INDEX IF NOT EXISTS idx_stock_movements_list ON stock_movements (occurred_at, id);
CREATE INDEX IF NOT EXISTS idx_stock_movements_branch_list ON stock_movements (branch_id, occurred_at, id, product_id, reference, reason);
