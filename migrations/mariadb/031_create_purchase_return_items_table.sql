CREATE TABLE IF NOT EXISTS purchase_return_items (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    purchase_return_id INT NOT NULL,
    purchase_item_id INT,
    product_id INT NOT NULL,
    quantity DOUBLE NOT NULL DEFAULT 0,
    unit_cost DOUBLE NOT NULL DEFAULT 0,
    discount DOUBLE DEFAULT 0,
    tax_rate_id INT,
    line_total DOUBLE NOT NULL DEFAULT 0,
    product_unit_id INT,
    unit_factor DOUBLE NOT NULL DEFAULT 1,
    unit_name VARCHAR(255),
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_purchase_return_items_purchase_return_id FOREIGN KEY (purchase_return_id) REFERENCES purchase_returns (id) ON DELETE CASCADE,
    CONSTRAINT fk_purchase_return_items_purchase_item_id FOREIGN KEY (purchase_item_id) REFERENCES purchase_items (id) ON DELETE SET NULL,
    CONSTRAINT fk_purchase_return_items_product_id FOREIGN KEY (product_id) REFERENCES products (id) ON DELETE RESTRICT,
    CONSTRAINT fk_purchase_return_items_tax_rate_id FOREIGN KEY (tax_rate_id) REFERENCES tax_rates (id) ON DELETE SET NULL,
    CONSTRAINT fk_purchase_return_items_product_unit_id FOREIGN KEY (product_unit_id) REFERENCES product_units (id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_purchase_return_items_return ON purchase_return_items (purchase_return_id);
CREATE INDEX IF NOT EXISTS idx_purchase_return_items_purchase_item ON purchase_return_items (purchase_item_id);
