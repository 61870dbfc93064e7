CREATE TABLE purchase_return_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    purchase_return_id INTEGER NOT NULL REFERENCES purchase_returns (id) ON DELETE CASCADE,
    purchase_item_id INTEGER REFERENCES purchase_items (id) ON DELETE SET NULL,
    product_id INTEGER NOT NULL REFERENCES products (id) ON DELETE RESTRICT,
    quantity REAL NOT NULL DEFAULT 0,
    unit_cost REAL NOT NULL DEFAULT 0,
    discount REAL DEFAULT 0,
    tax_rate_id INTEGER REFERENCES tax_rates (id) ON DELETE SET NULL,
    line_total REAL NOT NULL DEFAULT 0,
    product_unit_id INTEGER REFERENCES product_units (id) ON DELETE RESTRICT,
    unit_factor REAL NOT NULL DEFAULT 1,
    unit_name TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_purchase_return_items_return ON purchase_return_items (purchase_return_id);
CREATE INDEX idx_purchase_return_items_purchase_item ON purchase_return_items (purchase_item_id);
