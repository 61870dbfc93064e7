CREATE TABLE IF NOT EXISTS purchase_items (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    purchase_id INT NOT NULL,
    product_id INT NOT NULL,
    quantity DOUBLE NOT NULL DEFAULT 0,
    unit_cost DOUBLE NOT NULL DEFAULT 0,
    discount DOUBLE DEFAULT 0,
    tax_rate_id INT,
    line_total DOUBLE NOT NULL DEFAULT 0,
    product_unit_id INT,
    unit_factor DOUBLE NOT NULL DEFAULT 1,
    unit_name VARCHAR(255),
    packing_date DATE,
    expiry_date DATE,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_purchase_items_purchase_id FOREIGN KEY (purchase_id) REFERENCES purchases (id) ON DELETE CASCADE,
    CONSTRAINT fk_purchase_items_product_id FOREIGN KEY (product_id) REFERENCES products (id) ON DELETE RESTRICT,
    CONSTRAINT fk_purchase_items_tax_rate_id FOREIGN KEY (tax_rate_id) REFERENCES tax_rates (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_purchase_items_purchase ON purchase_items (purchase_id);
