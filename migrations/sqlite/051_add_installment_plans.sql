CREATE TABLE installment_plans (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    name TEXT NOT NULL,
    down_payment_percent REAL DEFAULT 0,
    interest_percent REAL DEFAULT 0,
    notes TEXT,
    is_active INTEGER DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME
);

CREATE TABLE installment_plan_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    plan_id INTEGER NOT NULL REFERENCES installment_plans (id) ON DELETE CASCADE,
    sort INTEGER DEFAULT 0,
    label TEXT,
    share_percent REAL NOT NULL DEFAULT 0,
    due_after_value INTEGER NOT NULL DEFAULT 0,
    due_after_type TEXT NOT NULL DEFAULT 'months',
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_installment_plan_items_plan ON installment_plan_items (plan_id);

CREATE TABLE installment_plan_products (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    plan_id INTEGER NOT NULL REFERENCES installment_plans (id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_installment_plan_products_product ON installment_plan_products (product_id);
CREATE INDEX idx_installment_plan_products_plan ON installment_plan_products (plan_id);

CREATE TABLE installment_contracts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    sale_id INTEGER NOT NULL REFERENCES sales (id) ON DELETE CASCADE,
    sale_item_id INTEGER NOT NULL REFERENCES sale_items (id) ON DELETE CASCADE,
    product_id INTEGER REFERENCES products (id) ON DELETE SET NULL,
    plan_id INTEGER REFERENCES installment_plans (id) ON DELETE SET NULL,
    plan_name TEXT NOT NULL,
    notes TEXT,
    base_amount REAL NOT NULL DEFAULT 0,
    down_payment_percent REAL DEFAULT 0,
    down_payment REAL DEFAULT 0,
    financed_amount REAL NOT NULL DEFAULT 0,
    interest_percent REAL DEFAULT 0,
    interest_amount REAL DEFAULT 0,
    total REAL NOT NULL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME
);

CREATE INDEX idx_installment_contracts_sale ON installment_contracts (sale_id);
CREATE INDEX idx_installment_contracts_sale_item ON installment_contracts (sale_item_id);

CREATE TABLE installment_contract_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    contract_id INTEGER NOT NULL REFERENCES installment_contracts (id) ON DELETE CASCADE,
    sort INTEGER DEFAULT 0,
    label TEXT,
    share_percent REAL DEFAULT 0,
    amount REAL NOT NULL DEFAULT 0,
    due_after_value INTEGER NOT NULL DEFAULT 0,
    due_after_type TEXT NOT NULL DEFAULT 'months',
    due_date DATE,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_installment_contract_items_contract ON installment_contract_items (contract_id);
