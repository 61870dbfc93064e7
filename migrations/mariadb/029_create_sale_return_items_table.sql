CREATE TABLE IF NOT EXISTS sale_return_items (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    sale_return_id INT NOT NULL,
    sale_item_id INT,
    product_id INT NOT NULL,
    quantity DOUBLE NOT NULL DEFAULT 0,
    unit_price DOUBLE NOT NULL DEFAULT 0,
    tax_rate_id INT,
    discount DOUBLE DEFAULT 0,
    line_total DOUBLE NOT NULL DEFAULT 0,
    product_unit_id INT,
    unit_factor DOUBLE NOT NULL DEFAULT 1,
    unit_name VARCHAR(255),
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_sale_return_items_sale_return_id FOREIGN KEY (sale_return_id) REFERENCES sale_returns (id) ON DELETE CASCADE,
    CONSTRAINT fk_sale_return_items_sale_item_id FOREIGN KEY (sale_item_id) REFERENCES sale_items (id) ON DELETE SET NULL,
    CONSTRAINT fk_sale_return_items_product_id FOREIGN KEY (product_id) REFERENCES products (id) ON DELETE RESTRICT,
    CONSTRAINT fk_sale_return_items_tax_rate_id FOREIGN KEY (tax_rate_id) REFERENCES tax_rates (id) ON DELETE SET NULL,
    CONSTRAINT fk_sale_return_items_product_unit_id FOREIGN KEY (product_unit_id) REFERENCES product_units (id) ON DELETE RESTRICT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_sale_return_items_return ON sale_return_items (sale_return_id);
CREATE INDEX IF NOT EXISTS idx_sale_return_items_sale_item ON sale_return_items (sale_item_id);
