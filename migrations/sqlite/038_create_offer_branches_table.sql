CREATE TABLE offer_branches (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    offer_id INTEGER NOT NULL REFERENCES offers (id) ON DELETE CASCADE,
    branch_id INTEGER NOT NULL REFERENCES branches (id) ON DELETE CASCADE,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE UNIQUE INDEX idx_offer_branches_pair ON offer_branches (offer_id, branch_id);
CREATE INDEX idx_offer_branches_branch ON offer_branches (branch_id);
