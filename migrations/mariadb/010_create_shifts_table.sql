CREATE TABLE IF NOT EXISTS shifts (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    branch_id INT DEFAULT 1,
    shift_number INT UNIQUE,
    user_id INT,
    start_time DATETIME NOT NULL,
    end_time DATETIME,
    opening_balance DOUBLE NOT NULL DEFAULT 0,
    total_sales DOUBLE DEFAULT 0,
    total_sales_refunds DOUBLE DEFAULT 0,
    net_sales DOUBLE DEFAULT 0,
    cash_sales_total DOUBLE DEFAULT 0,
    card_sales_total DOUBLE DEFAULT 0,
    transfer_sales_total DOUBLE DEFAULT 0,
    total_expenses DOUBLE DEFAULT 0,
    total_purchases DOUBLE DEFAULT 0,
    total_purchases_refunds DOUBLE DEFAULT 0,
    net_purchases DOUBLE DEFAULT 0,
    cash_in DOUBLE DEFAULT 0,
    cash_out DOUBLE DEFAULT 0,
    status VARCHAR(20) NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'closed')),
    notes TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_shifts_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE NO ACTION,
    CONSTRAINT fk_shifts_user_id FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_shifts_user ON shifts (user_id);
CREATE INDEX IF NOT EXISTS idx_shifts_branch ON shifts (branch_id);
