CREATE TABLE warranties (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    duration_type TEXT NOT NULL DEFAULT 'months' CHECK (duration_type IN ('years', 'months', 'days')),
    duration_value INTEGER NOT NULL DEFAULT 0,
    description TEXT,
    is_active INTEGER DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
