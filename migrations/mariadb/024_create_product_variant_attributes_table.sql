CREATE TABLE IF NOT EXISTS product_variant_attributes (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    product_id INT NOT NULL,
    attribute_id INT NOT NULL,
    attribute_value_id INT NOT NULL,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_product_variant_attributes_product_id FOREIGN KEY (product_id) REFERENCES products (id) ON DELETE CASCADE,
    CONSTRAINT fk_product_variant_attributes_attribute_id FOREIGN KEY (attribute_id) REFERENCES variation_attributes (id) ON DELETE RESTRICT,
    CONSTRAINT fk_product_variant_attributes_attribute_value_id FOREIGN KEY (attribute_value_id) REFERENCES variation_attribute_values (id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_variant_attributes_product ON product_variant_attributes (product_id);
