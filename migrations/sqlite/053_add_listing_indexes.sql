-- The till lists top-level products by name and reads a large catalogue a page at a time,
-- each page from where the last one ended. An index on (parent_id, name) hands SQLite the
-- top-level products already in name order, so a page starts where it should instead of
-- sorting the whole table. Its leading parent_id serves every look-up of a product's
-- variants that the older index served, so that one goes.
CREATE INDEX IF NOT EXISTS idx_products_parent_name ON products (parent_id, name);
DROP INDEX IF EXISTS idx_products_parent;
-- Each listed product asks whether an offer gives it away as the reward; without an index
-- that question read every offer once per product.
CREATE INDEX IF NOT EXISTS idx_offers_get_product ON offers (get_product_id);
