CREATE TABLE product_units (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    product_id INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE,
    unit_id INTEGER REFERENCES units (id) ON DELETE SET NULL,
    factor REAL NOT NULL DEFAULT 1,
    cost_price REAL DEFAULT 0,
    sale_price REAL DEFAULT 0,
    barcode TEXT UNIQUE COLLATE NOCASE,
    sku TEXT UNIQUE COLLATE NOCASE,
    sort INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_product_units_product ON product_units (product_id);
