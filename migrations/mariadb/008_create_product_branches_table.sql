CREATE TABLE IF NOT EXISTS product_branches (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    product_id INT NOT NULL,
    branch_id INT NOT NULL,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_product_branches_product_id FOREIGN KEY (product_id) REFERENCES products (id) ON DELETE CASCADE,
    CONSTRAINT fk_product_branches_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE UNIQUE INDEX IF NOT EXISTS idx_product_branches_pair ON product_branches (product_id, branch_id);
CREATE INDEX IF NOT EXISTS idx_product_branches_branch ON product_branches (branch_id);
