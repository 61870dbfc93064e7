CREATE TABLE IF NOT EXISTS product_modifiers (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    product_id INT NOT NULL,
    modifier_id INT NOT NULL,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_product_modifiers_product_id FOREIGN KEY (product_id) REFERENCES products (id) ON DELETE CASCADE,
    CONSTRAINT fk_product_modifiers_modifier_id FOREIGN KEY (modifier_id) REFERENCES modifiers (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_product_modifiers_product ON product_modifiers (product_id);
