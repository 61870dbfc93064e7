CREATE TABLE product_branches (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    product_id INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE,
    branch_id INTEGER NOT NULL REFERENCES branches (id) ON DELETE CASCADE,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE UNIQUE INDEX idx_product_branches_pair ON product_branches (product_id, branch_id);
CREATE INDEX idx_product_branches_branch ON product_branches (branch_id);
