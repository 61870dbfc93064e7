CREATE TABLE branch_settings (
    branch_id INTEGER NOT NULL REFERENCES branches (id) ON DELETE CASCADE,
    "key" TEXT NOT NULL,
    value TEXT,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (branch_id, "key")
);
