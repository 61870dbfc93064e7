CREATE TABLE IF NOT EXISTS offer_branches (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    offer_id INT NOT NULL,
    branch_id INT NOT NULL,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_offer_branches_offer_id FOREIGN KEY (offer_id) REFERENCES offers (id) ON DELETE CASCADE,
    CONSTRAINT fk_offer_branches_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE UNIQUE INDEX IF NOT EXISTS idx_offer_branches_pair ON offer_branches (offer_id, branch_id);
CREATE INDEX IF NOT EXISTS idx_offer_branches_branch ON offer_branches (branch_id);
