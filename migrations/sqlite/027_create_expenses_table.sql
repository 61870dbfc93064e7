CREATE TABLE expenses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    branch_id INTEGER DEFAULT 1 REFERENCES branches (id) ON DELETE NO ACTION,
    expense_number INTEGER UNIQUE,
    title TEXT NOT NULL,
    category_id INTEGER REFERENCES expense_categories (id) ON DELETE SET NULL,
    supplier_id INTEGER REFERENCES contacts (id) ON DELETE SET NULL,
    shift_id INTEGER REFERENCES shifts (id) ON DELETE SET NULL,
    amount REAL NOT NULL DEFAULT 0,
    payment_method TEXT NOT NULL DEFAULT 'cash' CHECK (payment_method IN ('cash', 'card', 'transfer')),
    expense_date DATE DEFAULT CURRENT_DATE,
    reference TEXT,
    notes TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_expenses_supplier ON expenses (supplier_id);
CREATE INDEX idx_expenses_shift ON expenses (shift_id);
CREATE INDEX idx_expenses_category ON expenses (category_id);
CREATE INDEX idx_expenses_branch ON expenses (branch_id);
