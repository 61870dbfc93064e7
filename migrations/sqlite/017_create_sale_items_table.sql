CREATE TABLE sale_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    sale_id INTEGER NOT NULL REFERENCES sales (id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL REFERENCES products (id) ON DELETE RESTRICT,
    quantity REAL NOT NULL DEFAULT 0,
    unit_price REAL NOT NULL DEFAULT 0,
    tax_rate_id INTEGER REFERENCES tax_rates (id) ON DELETE SET NULL,
    discount REAL DEFAULT 0,
    line_total REAL NOT NULL DEFAULT 0,
    product_unit_id INTEGER REFERENCES product_units (id) ON DELETE RESTRICT,
    unit_factor REAL NOT NULL DEFAULT 1,
    unit_name TEXT,
    offer_id INTEGER REFERENCES offers (id) ON DELETE SET NULL,
    modifiers TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_sale_items_sale ON sale_items (sale_id);
