-- The till lists top-level products by name and reads a large catalogue a page at a time,
-- each page from where the last one ended. An index on (parent_id, name) hands the server
-- the top-level products already in name order. Its leading parent_id serves every look-up
-- the older index served (the parent's foreign key included), so that one goes. Both
-- statements may run again after an interrupted start.
CREATE INDEX IF NOT EXISTS idx_products_parent_name ON products (parent_id, name);
DROP INDEX IF EXISTS idx_products_parent ON products;
-- Each listed product asks whether an offer gives it away as the reward; the same named index
-- as the SQLite schema's, so the two stay alike.
CREATE INDEX IF NOT EXISTS idx_offers_get_product ON offers (get_product_id);
