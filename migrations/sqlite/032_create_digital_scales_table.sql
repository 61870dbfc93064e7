CREATE TABLE digital_scales (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    branch_id INTEGER DEFAULT 1 REFERENCES branches (id) ON DELETE NO ACTION,
    name TEXT NOT NULL COLLATE NOCASE,
    prefix TEXT NOT NULL,
    product_code_length INTEGER NOT NULL DEFAULT 5,
    value_length INTEGER NOT NULL DEFAULT 5,
    value_type TEXT NOT NULL DEFAULT 'weight',
    decimal_places INTEGER NOT NULL DEFAULT 3,
    is_active INTEGER DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE UNIQUE INDEX idx_digital_scales_branch_name ON digital_scales (branch_id, name);
CREATE UNIQUE INDEX idx_digital_scales_branch_prefix ON digital_scales (branch_id, prefix);
