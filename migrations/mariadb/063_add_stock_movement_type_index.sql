-- The stock movements list filtered by direction: a branch's movements in or out, over a
-- period or not, are one range of this index, counted without visiting the rows, where the
-- count walked every movement of the branch to test its direction. The index ends in the
-- row's id, so a page of the filtered list reads it in the list's order too.
CREATE INDEX IF NOT EXISTS idx_stock_movements_branch_type ON stock_movements (branch_id, type, occurred_at);
