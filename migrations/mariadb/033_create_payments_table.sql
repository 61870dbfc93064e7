CREATE TABLE IF NOT EXISTS payments (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    branch_id INT DEFAULT 1,
    payable_type VARCHAR(50) NOT NULL CHECK (payable_type IN ('sale', 'sale_return', 'purchase', 'purchase_return')),
    payable_id INT NOT NULL,
    contact_id INT,
    direction VARCHAR(20) NOT NULL CHECK (direction IN ('in', 'out')),
    amount DOUBLE DEFAULT 0,
    payment_method VARCHAR(50),
    notes TEXT,
    shift_id INT,
    cashier_id INT,
    cashier_name VARCHAR(255),
    paid_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_payments_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE NO ACTION,
    CONSTRAINT fk_payments_contact_id FOREIGN KEY (contact_id) REFERENCES contacts (id) ON DELETE SET NULL,
    CONSTRAINT fk_payments_shift_id FOREIGN KEY (shift_id) REFERENCES shifts (id) ON DELETE SET NULL,
    CONSTRAINT fk_payments_cashier_id FOREIGN KEY (cashier_id) REFERENCES users (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_payments_payable ON payments (payable_type, payable_id);
CREATE INDEX IF NOT EXISTS idx_payments_contact ON payments (contact_id);
CREATE INDEX IF NOT EXISTS idx_payments_branch ON payments (branch_id);
