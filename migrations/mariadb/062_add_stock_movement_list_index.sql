-- The stock movements list shows the newest first, by time then id: every branch's list
-- reads (time, id), a branch's list (branch, time, id), a page being a range of the index.
-- Both also hold the columns a search looks at, so that a search reads its index once in the
-- list's order for the page and the count without visiting the rows. Without them every
-- page sorted the whole ledger.
CREATE INDEX IF NOT EXISTS idx_stock_movements_list ON stock_movements (occurred_at, id, product_id, reference, reason);
CREATE INDEX IF NOT EXISTS idx_stock_movements_branch_list ON stock_movements (branch_id, occurred_at, id, product_id, reference, reason);
