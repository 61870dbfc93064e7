CREATE TABLE IF NOT EXISTS branch_user (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    branch_id INT NOT NULL,
    user_id INT NOT NULL,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_branch_user_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE CASCADE,
    CONSTRAINT fk_branch_user_user_id FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE UNIQUE INDEX IF NOT EXISTS idx_branch_user_pair ON branch_user (branch_id, user_id);
CREATE INDEX IF NOT EXISTS idx_branch_user_user ON branch_user (user_id);
