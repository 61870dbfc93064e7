CREATE TABLE IF NOT EXISTS product_combo_items (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    combo_product_id INT NOT NULL,
    component_product_id INT NOT NULL,
    quantity DOUBLE NOT NULL DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE (combo_product_id, component_product_id),
    CONSTRAINT fk_product_combo_items_combo_product_id FOREIGN KEY (combo_product_id) REFERENCES products (id) ON DELETE CASCADE,
    CONSTRAINT fk_product_combo_items_component_product_id FOREIGN KEY (component_product_id) REFERENCES products (id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_combo_items_combo ON product_combo_items (combo_product_id);
