CREATE TABLE IF NOT EXISTS vouchers (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    branch_id INT DEFAULT 1,
    voucher_number INT UNIQUE,
    type VARCHAR(20) NOT NULL CHECK (type IN ('receipt', 'payment')),
    contact_id INT,
    payable_type VARCHAR(50) NOT NULL CHECK (payable_type IN ('sale', 'sale_return', 'purchase', 'purchase_return')),
    status VARCHAR(20) NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'cancelled')),
    cancel_reason TEXT,
    cancelled_at DATETIME,
    amount DOUBLE NOT NULL DEFAULT 0,
    unallocated_amount DOUBLE NOT NULL DEFAULT 0,
    payment_method VARCHAR(50) NOT NULL DEFAULT 'cash' CHECK (payment_method IN ('cash', 'card', 'transfer')),
    voucher_date DATE DEFAULT (CURRENT_DATE),
    reference VARCHAR(255),
    notes TEXT,
    shift_id INT,
    cashier_id INT,
    cashier_name VARCHAR(255),
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_vouchers_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE NO ACTION,
    CONSTRAINT fk_vouchers_contact_id FOREIGN KEY (contact_id) REFERENCES contacts (id) ON DELETE SET NULL,
    CONSTRAINT fk_vouchers_shift_id FOREIGN KEY (shift_id) REFERENCES shifts (id) ON DELETE SET NULL,
    CONSTRAINT fk_vouchers_cashier_id FOREIGN KEY (cashier_id) REFERENCES users (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_vouchers_contact ON vouchers (contact_id);
CREATE INDEX IF NOT EXISTS idx_vouchers_branch ON vouchers (branch_id);
CREATE INDEX IF NOT EXISTS idx_vouchers_shift ON vouchers (shift_id);

ALTER TABLE payments ADD COLUMN IF NOT EXISTS voucher_id INT;
CREATE INDEX IF NOT EXISTS idx_payments_voucher ON payments (voucher_id);
