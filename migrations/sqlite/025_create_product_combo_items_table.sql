CREATE TABLE product_combo_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    combo_product_id INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE,
    component_product_id INTEGER NOT NULL REFERENCES products (id) ON DELETE RESTRICT,
    quantity REAL NOT NULL DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE (combo_product_id, component_product_id)
);

CREATE INDEX idx_combo_items_combo ON product_combo_items (combo_product_id);
