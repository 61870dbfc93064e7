CREATE TABLE shifts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    branch_id INTEGER DEFAULT 1 REFERENCES branches (id) ON DELETE NO ACTION,
    shift_number INTEGER UNIQUE,
    user_id INTEGER REFERENCES users (id) ON DELETE SET NULL,
    start_time DATETIME NOT NULL,
    end_time DATETIME,
    opening_balance REAL NOT NULL DEFAULT 0,
    total_sales REAL DEFAULT 0,
    total_sales_refunds REAL DEFAULT 0,
    net_sales REAL DEFAULT 0,
    cash_sales_total REAL DEFAULT 0,
    card_sales_total REAL DEFAULT 0,
    transfer_sales_total REAL DEFAULT 0,
    total_expenses REAL DEFAULT 0,
    total_purchases REAL DEFAULT 0,
    total_purchases_refunds REAL DEFAULT 0,
    net_purchases REAL DEFAULT 0,
    cash_in REAL DEFAULT 0,
    cash_out REAL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'closed')),
    notes TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_shifts_user ON shifts (user_id);
CREATE INDEX idx_shifts_branch ON shifts (branch_id);
