CREATE TABLE vouchers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    branch_id INTEGER DEFAULT 1 REFERENCES branches (id) ON DELETE NO ACTION,
    voucher_number INTEGER UNIQUE,
    type TEXT NOT NULL CHECK (type IN ('receipt', 'payment')),
    contact_id INTEGER REFERENCES contacts (id) ON DELETE SET NULL,
    payable_type TEXT NOT NULL CHECK (payable_type IN ('sale', 'sale_return', 'purchase', 'purchase_return')),
    status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'cancelled')),
    cancel_reason TEXT,
    cancelled_at DATETIME,
    amount REAL NOT NULL DEFAULT 0,
    unallocated_amount REAL NOT NULL DEFAULT 0,
    payment_method TEXT NOT NULL DEFAULT 'cash' CHECK (payment_method IN ('cash', 'card', 'transfer')),
    voucher_date DATE DEFAULT CURRENT_DATE,
    reference TEXT,
    notes TEXT,
    shift_id INTEGER REFERENCES shifts (id) ON DELETE SET NULL,
    cashier_id INTEGER REFERENCES users (id) ON DELETE SET NULL,
    cashier_name TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_vouchers_contact ON vouchers (contact_id);
CREATE INDEX idx_vouchers_branch ON vouchers (branch_id);
CREATE INDEX idx_vouchers_shift ON vouchers (shift_id);

ALTER TABLE payments ADD COLUMN voucher_id INTEGER REFERENCES vouchers (id) ON DELETE NO ACTION;
CREATE INDEX idx_payments_voucher ON payments (voucher_id);
