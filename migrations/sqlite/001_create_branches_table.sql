CREATE TABLE branches (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    name TEXT NOT NULL,
    code TEXT,
    address TEXT,
    phone TEXT,
    is_active INTEGER DEFAULT 1,
    is_default INTEGER DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

-- The main branch: every branch-scoped row defaults to it.
INSERT INTO branches (id, name, code, is_active, is_default) VALUES (1, 'الفرع الرئيسي', 'MAIN', 1, 1);
