CREATE TABLE sale_returns (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    branch_id INTEGER DEFAULT 1 REFERENCES branches (id) ON DELETE NO ACTION,
    return_number INTEGER UNIQUE,
    sale_id INTEGER REFERENCES sales (id) ON DELETE SET NULL,
    customer_id INTEGER REFERENCES contacts (id) ON DELETE SET NULL,
    cashier_id INTEGER REFERENCES users (id) ON DELETE SET NULL,
    cashier_name TEXT,
    shift_id INTEGER REFERENCES shifts (id) ON DELETE SET NULL,
    return_date DATETIME DEFAULT CURRENT_TIMESTAMP,
    subtotal REAL DEFAULT 0,
    tax_total REAL DEFAULT 0,
    discount REAL DEFAULT 0,
    grand_total REAL DEFAULT 0,
    paid_amount REAL DEFAULT 0,
    payment_method TEXT,
    notes TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_sale_returns_sale ON sale_returns (sale_id);
CREATE INDEX idx_sale_returns_shift ON sale_returns (shift_id);
CREATE INDEX idx_sale_returns_branch ON sale_returns (branch_id);
