CREATE TABLE sale_return_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    sale_return_id INTEGER NOT NULL REFERENCES sale_returns (id) ON DELETE CASCADE,
    sale_item_id INTEGER REFERENCES sale_items (id) ON DELETE SET NULL,
    product_id INTEGER NOT NULL REFERENCES products (id) ON DELETE RESTRICT,
    quantity REAL NOT NULL DEFAULT 0,
    unit_price REAL NOT NULL DEFAULT 0,
    tax_rate_id INTEGER REFERENCES tax_rates (id) ON DELETE SET NULL,
    discount REAL DEFAULT 0,
    line_total REAL NOT NULL DEFAULT 0,
    product_unit_id INTEGER REFERENCES product_units (id) ON DELETE RESTRICT,
    unit_factor REAL NOT NULL DEFAULT 1,
    unit_name TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_sale_return_items_return ON sale_return_items (sale_return_id);
CREATE INDEX idx_sale_return_items_sale_item ON sale_return_items (sale_item_id);
