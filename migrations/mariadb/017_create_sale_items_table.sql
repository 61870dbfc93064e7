CREATE TABLE IF NOT EXISTS sale_items (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    sale_id INT NOT NULL,
    product_id INT NOT NULL,
    quantity DOUBLE NOT NULL DEFAULT 0,
    unit_price DOUBLE NOT NULL DEFAULT 0,
    tax_rate_id INT,
    discount DOUBLE DEFAULT 0,
    line_total DOUBLE NOT NULL DEFAULT 0,
    product_unit_id INT,
    unit_factor DOUBLE NOT NULL DEFAULT 1,
    unit_name VARCHAR(255),
    offer_id INT,
    modifiers TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_sale_items_sale_id FOREIGN KEY (sale_id) REFERENCES sales (id) ON DELETE CASCADE,
    CONSTRAINT fk_sale_items_product_id FOREIGN KEY (product_id) REFERENCES products (id) ON DELETE RESTRICT,
    CONSTRAINT fk_sale_items_tax_rate_id FOREIGN KEY (tax_rate_id) REFERENCES tax_rates (id) ON DELETE SET NULL,
    CONSTRAINT fk_sale_items_offer_id FOREIGN KEY (offer_id) REFERENCES offers (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_sale_items_sale ON sale_items (sale_id);
