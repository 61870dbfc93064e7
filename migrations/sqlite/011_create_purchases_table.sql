CREATE TABLE purchases (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    branch_id INTEGER DEFAULT 1 REFERENCES branches (id) ON DELETE NO ACTION,
    purchase_number INTEGER UNIQUE,
    supplier_id INTEGER REFERENCES contacts (id) ON DELETE SET NULL,
    shift_id INTEGER REFERENCES shifts (id) ON DELETE SET NULL,
    invoice_number TEXT,
    purchase_date DATETIME DEFAULT CURRENT_TIMESTAMP,
    status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'received', 'cancelled')),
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

CREATE INDEX idx_purchases_shift ON purchases (shift_id);
CREATE INDEX idx_purchases_branch ON purchases (branch_id);
