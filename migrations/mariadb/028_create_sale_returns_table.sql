CREATE TABLE IF NOT EXISTS sale_returns (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    branch_id INT DEFAULT 1,
    return_number INT UNIQUE,
    sale_id INT,
    customer_id INT,
    cashier_id INT,
    cashier_name VARCHAR(255),
    shift_id INT,
    return_date DATETIME DEFAULT CURRENT_TIMESTAMP,
    subtotal DOUBLE DEFAULT 0,
    tax_total DOUBLE DEFAULT 0,
    discount DOUBLE DEFAULT 0,
    grand_total DOUBLE DEFAULT 0,
    paid_amount DOUBLE DEFAULT 0,
    payment_method VARCHAR(50),
    notes TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_sale_returns_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE NO ACTION,
    CONSTRAINT fk_sale_returns_sale_id FOREIGN KEY (sale_id) REFERENCES sales (id) ON DELETE SET NULL,
    CONSTRAINT fk_sale_returns_customer_id FOREIGN KEY (customer_id) REFERENCES contacts (id) ON DELETE SET NULL,
    CONSTRAINT fk_sale_returns_cashier_id FOREIGN KEY (cashier_id) REFERENCES users (id) ON DELETE SET NULL,
    CONSTRAINT fk_sale_returns_shift_id FOREIGN KEY (shift_id) REFERENCES shifts (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_sale_returns_sale ON sale_returns (sale_id);
CREATE INDEX IF NOT EXISTS idx_sale_returns_shift ON sale_returns (shift_id);
CREATE INDEX IF NOT EXISTS idx_sale_returns_branch ON sale_returns (branch_id);
