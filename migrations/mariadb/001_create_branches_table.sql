CREATE TABLE IF NOT EXISTS branches (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    name VARCHAR(191) NOT NULL,
    code VARCHAR(191),
    address TEXT,
    phone VARCHAR(191),
    is_active INT DEFAULT 1,
    is_default INT DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The main branch: every branch-scoped row defaults to it.
INSERT IGNORE INTO branches (id, name, code, is_active, is_default) VALUES (1, 'الفرع الرئيسي', 'MAIN', 1, 1);
