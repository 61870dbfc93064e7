CREATE TABLE IF NOT EXISTS digital_scales (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    branch_id INT DEFAULT 1,
    name VARCHAR(191) NOT NULL,
    prefix VARCHAR(191) NOT NULL,
    product_code_length INT NOT NULL DEFAULT 5,
    value_length INT NOT NULL DEFAULT 5,
    value_type VARCHAR(50) NOT NULL DEFAULT 'weight',
    decimal_places INT NOT NULL DEFAULT 3,
    is_active INT DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_digital_scales_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE NO ACTION
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE UNIQUE INDEX IF NOT EXISTS idx_digital_scales_branch_name ON digital_scales (branch_id, name);
CREATE UNIQUE INDEX IF NOT EXISTS idx_digital_scales_branch_prefix ON digital_scales (branch_id, prefix);
