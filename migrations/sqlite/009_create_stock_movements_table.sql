CREATE TABLE stock_movements (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    branch_id INTEGER DEFAULT 1 REFERENCES branches (id) ON DELETE NO ACTION,
    product_id INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE,
    type TEXT NOT NULL DEFAULT 'in' CHECK (type IN ('in', 'out')),
    quantity REAL NOT NULL DEFAULT 0,
    reason TEXT,
    reference TEXT,
    notes TEXT,
    source_type TEXT,
    source_id INTEGER,
    packing_date DATE,
    expiry_date DATE,
    occurred_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_stock_movements_branch_product ON stock_movements (branch_id, product_id);
CREATE INDEX idx_stock_movements_source ON stock_movements (source_type, source_id);
CREATE INDEX idx_stock_movements_expiry ON stock_movements (type, expiry_date);
