CREATE TABLE sales (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    branch_id INTEGER DEFAULT 1 REFERENCES branches (id) ON DELETE NO ACTION,
    invoice_number INTEGER UNIQUE,
    customer_id INTEGER REFERENCES contacts (id) ON DELETE SET NULL,
    cashier_id INTEGER REFERENCES users (id) ON DELETE SET NULL,
    cashier_name TEXT,
    delivery_id INTEGER REFERENCES contacts (id) ON DELETE SET NULL,
    table_id INTEGER REFERENCES tables (id) ON DELETE SET NULL,
    shift_id INTEGER REFERENCES shifts (id) ON DELETE SET NULL,
    invoice_date DATETIME DEFAULT CURRENT_TIMESTAMP,
    status TEXT NOT NULL DEFAULT 'completed' CHECK (status IN ('completed', 'cancelled')),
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

CREATE INDEX idx_sales_shift ON sales (shift_id);
CREATE INDEX idx_sales_branch ON sales (branch_id);
