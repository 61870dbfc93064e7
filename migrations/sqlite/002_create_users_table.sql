CREATE TABLE users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    role_id INTEGER REFERENCES roles (id) ON DELETE SET NULL,
    default_branch_id INTEGER REFERENCES branches (id) ON DELETE SET NULL,
    name TEXT NOT NULL,
    email TEXT UNIQUE COLLATE NOCASE,
    username TEXT UNIQUE COLLATE NOCASE,
    password TEXT NOT NULL,
    mobile TEXT UNIQUE,
    is_admin INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    avatar TEXT,
    token TEXT UNIQUE,
    token_expires_at DATETIME,
    last_login_at DATETIME,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
