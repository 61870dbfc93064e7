CREATE TABLE IF NOT EXISTS branch_settings (
    branch_id INT NOT NULL,
    `key` VARCHAR(191) NOT NULL,
    `value` TEXT,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (branch_id, `key`),
    CONSTRAINT fk_branch_settings_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
