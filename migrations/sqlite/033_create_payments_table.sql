CREATE TABLE payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    branch_id INTEGER DEFAULT 1 REFERENCES branches (id) ON DELETE NO ACTION,
    payable_type TEXT NOT NULL CHECK (payable_type IN ('sale', 'sale_return', 'purchase', 'purchase_return')),
    payable_id INTEGER NOT NULL,
    contact_id INTEGER REFERENCES contacts (id) ON DELETE SET NULL,
    direction TEXT NOT NULL CHECK (direction IN ('in', 'out')),
    amount REAL DEFAULT 0,
    payment_method TEXT,
    notes TEXT,
    shift_id INTEGER REFERENCES shifts (id) ON DELETE SET NULL,
    cashier_id INTEGER REFERENCES users (id) ON DELETE SET NULL,
    cashier_name TEXT,
    paid_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_payments_payable ON payments (payable_type, payable_id);
CREATE INDEX idx_payments_contact ON payments (contact_id);
CREATE INDEX idx_payments_branch ON payments (branch_id);
