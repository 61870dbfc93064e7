CREATE TABLE variation_attributes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    is_active INTEGER DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE variation_attribute_values (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    attribute_id INTEGER NOT NULL REFERENCES variation_attributes (id) ON DELETE CASCADE,
    value TEXT NOT NULL COLLATE NOCASE,
    is_active INTEGER DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE (attribute_id, value)
);

CREATE INDEX idx_attribute_values_attribute ON variation_attribute_values (attribute_id);
