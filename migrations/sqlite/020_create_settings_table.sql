CREATE TABLE settings (
    "key" TEXT PRIMARY KEY,
    value TEXT,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

INSERT INTO settings ("key", value) VALUES ('rounding_digits', '2');
