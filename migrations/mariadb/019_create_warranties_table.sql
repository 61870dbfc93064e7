CREATE TABLE IF NOT EXISTS warranties (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    name VARCHAR(191) NOT NULL UNIQUE,
    duration_type VARCHAR(50) NOT NULL DEFAULT 'months' CHECK (duration_type IN ('years', 'months', 'days')),
    duration_value INT NOT NULL DEFAULT 0,
    description TEXT,
    is_active INT DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- References made before this table existed.
ALTER TABLE products ADD CONSTRAINT fk_products_warranty_id FOREIGN KEY IF NOT EXISTS (warranty_id) REFERENCES warranties (id) ON DELETE SET NULL;
