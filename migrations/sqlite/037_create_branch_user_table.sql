CREATE TABLE branch_user (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    branch_id INTEGER NOT NULL REFERENCES branches (id) ON DELETE CASCADE,
    user_id INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE UNIQUE INDEX idx_branch_user_pair ON branch_user (branch_id, user_id);
CREATE INDEX idx_branch_user_user ON branch_user (user_id);
