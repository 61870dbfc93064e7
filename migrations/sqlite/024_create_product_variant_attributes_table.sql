CREATE TABLE product_variant_attributes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    product_id INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE,
    attribute_id INTEGER NOT NULL REFERENCES variation_attributes (id) ON DELETE RESTRICT,
    attribute_value_id INTEGER NOT NULL REFERENCES variation_attribute_values (id) ON DELETE RESTRICT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_variant_attributes_product ON product_variant_attributes (product_id);
