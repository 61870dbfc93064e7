CREATE TABLE IF NOT EXISTS purchases (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    branch_id INT DEFAULT 1,
    purchase_number INT UNIQUE,
    supplier_id INT,
    shift_id INT,
    invoice_number VARCHAR(191),
    purchase_date DATETIME DEFAULT CURRENT_TIMESTAMP,
    status VARCHAR(20) NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'received', 'cancelled')),
    subtotal DOUBLE DEFAULT 0,
    tax_total DOUBLE DEFAULT 0,
    discount DOUBLE DEFAULT 0,
    grand_total DOUBLE DEFAULT 0,
    paid_amount DOUBLE DEFAULT 0,
    payment_method VARCHAR(50),
    notes TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_purchases_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE NO ACTION,
    CONSTRAINT fk_purchases_supplier_id FOREIGN KEY (supplier_id) REFERENCES contacts (id) ON DELETE SET NULL,
    CONSTRAINT fk_purchases_shift_id FOREIGN KEY (shift_id) REFERENCES shifts (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_purchases_shift ON purchases (shift_id);
CREATE INDEX IF NOT EXISTS idx_purchases_branch ON purchases (branch_id);
