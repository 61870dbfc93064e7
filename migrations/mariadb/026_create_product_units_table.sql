CREATE TABLE IF NOT EXISTS product_units (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    product_id INT NOT NULL,
    unit_id INT,
    factor DOUBLE NOT NULL DEFAULT 1,
    cost_price DOUBLE DEFAULT 0,
    sale_price DOUBLE DEFAULT 0,
    barcode VARCHAR(191) UNIQUE,
    sku VARCHAR(191) UNIQUE,
    sort INT DEFAULT 0,
    is_active INT DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_product_units_product_id FOREIGN KEY (product_id) REFERENCES products (id) ON DELETE CASCADE,
    CONSTRAINT fk_product_units_unit_id FOREIGN KEY (unit_id) REFERENCES units (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_product_units_product ON product_units (product_id);

-- References made before this table existed.
ALTER TABLE purchase_items ADD CONSTRAINT fk_purchase_items_product_unit_id FOREIGN KEY IF NOT EXISTS (product_unit_id) REFERENCES product_units (id) ON DELETE RESTRICT;
ALTER TABLE sale_items ADD CONSTRAINT fk_sale_items_product_unit_id FOREIGN KEY IF NOT EXISTS (product_unit_id) REFERENCES product_units (id) ON DELETE RESTRICT;
