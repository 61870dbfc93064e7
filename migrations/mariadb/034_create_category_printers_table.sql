CREATE TABLE IF NOT EXISTS category_printers (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    branch_id INT DEFAULT 1,
    printer_name VARCHAR(191) NOT NULL,
    category_ids TEXT NOT NULL DEFAULT '[]',
    is_active INT DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_category_printers_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE NO ACTION
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE UNIQUE INDEX IF NOT EXISTS idx_category_printers_branch_name ON category_printers (branch_id, printer_name);
