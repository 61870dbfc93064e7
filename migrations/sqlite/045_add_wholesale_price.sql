ALTER TABLE products ADD COLUMN wholesale_price REAL DEFAULT 0;
ALTER TABLE product_units ADD COLUMN wholesale_price REAL DEFAULT 0;
ALTER TABLE contacts ADD COLUMN is_wholesale INTEGER DEFAULT 0;
