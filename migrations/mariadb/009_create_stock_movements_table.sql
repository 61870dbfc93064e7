CREATE TABLE IF NOT EXISTS stock_movements (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    branch_id INT DEFAULT 1,
    product_id INT NOT NULL,
    type VARCHAR(20) NOT NULL DEFAULT 'in' CHECK (type IN ('in', 'out')),
    quantity DOUBLE NOT NULL DEFAULT 0,
    reason VARCHAR(255),
    reference VARCHAR(255),
    notes TEXT,
    source_type VARCHAR(50),
    source_id INT,
    packing_date DATE,
    expiry_date DATE,
    occurred_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_stock_movements_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE NO ACTION,
    CONSTRAINT fk_stock_movements_product_id FOREIGN KEY (product_id) REFERENCES products (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_stock_movements_branch_product ON stock_movements (branch_id, product_id);
CREATE INDEX IF NOT EXISTS idx_stock_movements_source ON stock_movements (source_type, source_id);
CREATE INDEX IF NOT EXISTS idx_stock_movements_expiry ON stock_movements (type, expiry_date);
