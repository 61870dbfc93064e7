CREATE TABLE purchase_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    purchase_id INTEGER NOT NULL REFERENCES purchases (id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL REFERENCES products (id) ON DELETE RESTRICT,
    quantity REAL NOT NULL DEFAULT 0,
    unit_cost REAL NOT NULL DEFAULT 0,
    discount REAL DEFAULT 0,
    tax_rate_id INTEGER REFERENCES tax_rates (id) ON DELETE SET NULL,
    line_total REAL NOT NULL DEFAULT 0,
    product_unit_id INTEGER REFERENCES product_units (id) ON DELETE RESTRICT,
    unit_factor REAL NOT NULL DEFAULT 1,
    unit_name TEXT,
    packing_date DATE,
    expiry_date DATE,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_purchase_items_purchase ON purchase_items (purchase_id);
