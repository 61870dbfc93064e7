CREATE TABLE product_modifiers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    product_id INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE,
    modifier_id INTEGER NOT NULL REFERENCES modifiers (id) ON DELETE CASCADE,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_product_modifiers_product ON product_modifiers (product_id);
