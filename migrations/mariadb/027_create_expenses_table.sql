CREATE TABLE IF NOT EXISTS expenses (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    branch_id INT DEFAULT 1,
    expense_number INT UNIQUE,
    title VARCHAR(255) NOT NULL,
    category_id INT,
    supplier_id INT,
    shift_id INT,
    amount DOUBLE NOT NULL DEFAULT 0,
    payment_method VARCHAR(50) NOT NULL DEFAULT 'cash' CHECK (payment_method IN ('cash', 'card', 'transfer')),
    expense_date DATE DEFAULT (CURRENT_DATE),
    reference VARCHAR(255),
    notes TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_expenses_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE NO ACTION,
    CONSTRAINT fk_expenses_category_id FOREIGN KEY (category_id) REFERENCES expense_categories (id) ON DELETE SET NULL,
    CONSTRAINT fk_expenses_supplier_id FOREIGN KEY (supplier_id) REFERENCES contacts (id) ON DELETE SET NULL,
    CONSTRAINT fk_expenses_shift_id FOREIGN KEY (shift_id) REFERENCES shifts (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_expenses_supplier ON expenses (supplier_id);
CREATE INDEX IF NOT EXISTS idx_expenses_shift ON expenses (shift_id);
CREATE INDEX IF NOT EXISTS idx_expenses_category ON expenses (category_id);
CREATE INDEX IF NOT EXISTS idx_expenses_branch ON expenses (branch_id);
