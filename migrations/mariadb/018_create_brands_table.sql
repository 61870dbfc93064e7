CREATE TABLE IF NOT EXISTS brands (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    name VARCHAR(191) NOT NULL UNIQUE,
    description TEXT,
    is_active INT DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- References made before this table existed.
ALTER TABLE products ADD CONSTRAINT fk_products_brand_id FOREIGN KEY IF NOT EXISTS (brand_id) REFERENCES brands (id) ON DELETE SET NULL;
