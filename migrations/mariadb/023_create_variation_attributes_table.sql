CREATE TABLE IF NOT EXISTS variation_attributes (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    name VARCHAR(191) NOT NULL UNIQUE,
    is_active INT DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS variation_attribute_values (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    attribute_id INT NOT NULL,
    `value` VARCHAR(191) NOT NULL,
    is_active INT DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE (attribute_id, `value`),
    CONSTRAINT fk_variation_attribute_values_attribute_id FOREIGN KEY (attribute_id) REFERENCES variation_attributes (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_attribute_values_attribute ON variation_attribute_values (attribute_id);
