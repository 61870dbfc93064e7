-- Contains-searches over product names, SKUs and barcodes (the label search) read their
-- candidates from a trigram index instead of every product. The index holds no text of its
-- own (it reads the products table) and the triggers keep it in step with every insert,
-- delete and change of those columns. Its tables are derived data: backups leave out every
-- table named fts_*, and a migration that rebuilds products must create these triggers again.
CREATE VIRTUAL TABLE fts_products USING fts5(name, sku, barcode, content = 'products', content_rowid = 'id',
                                             tokenize = 'trigram');
INSERT INTO fts_products (fts_products) VALUES ('rebuild');

CREATE TRIGGER fts_products_after_insert AFTER INSERT ON products BEGIN
    INSERT INTO fts_products (rowid, name, sku, barcode) VALUES (new.id, new.name, new.sku, new.barcode);
END;

CREATE TRIGGER fts_products_after_delete AFTER DELETE ON products BEGIN
    INSERT INTO fts_products (fts_products, rowid, name, sku, barcode) VALUES ('delete', old.id, old.name, old.sku, old.barcode);
END;

CREATE TRIGGER fts_products_after_update AFTER UPDATE OF id, name, sku, barcode ON products BEGIN
    INSERT INTO fts_products (fts_products, rowid, name, sku, barcode) VALUES ('delete', old.id, old.name, old.sku, old.barcode);
    INSERT INTO fts_products (rowid, name, sku, barcode) VALUES (new.id, new.name, new.sku, new.barcode);
END;
