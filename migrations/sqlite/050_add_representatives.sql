ALTER TABLE users ADD COLUMN type TEXT DEFAULT 'user';
ALTER TABLE users ADD COLUMN commission_type TEXT DEFAULT 'none';
ALTER TABLE users ADD COLUMN commission_value REAL DEFAULT 0;
ALTER TABLE users ADD COLUMN latitude REAL;
ALTER TABLE users ADD COLUMN longitude REAL;
ALTER TABLE users ADD COLUMN location_accuracy REAL;
ALTER TABLE users ADD COLUMN location_source TEXT;
ALTER TABLE users ADD COLUMN location_updated_at DATETIME;

UPDATE users SET type = 'user' WHERE type IS NULL;
UPDATE users SET commission_type = 'none' WHERE commission_type IS NULL;

ALTER TABLE sales ADD COLUMN representative_id INTEGER REFERENCES users (id) ON DELETE SET NULL;
ALTER TABLE sales ADD COLUMN representative_commission REAL DEFAULT 0;
ALTER TABLE sales ADD COLUMN paid_representative_commission REAL DEFAULT 0;
ALTER TABLE sales ADD COLUMN latitude REAL;
ALTER TABLE sales ADD COLUMN longitude REAL;
ALTER TABLE sales ADD COLUMN location_accuracy REAL;
ALTER TABLE sales ADD COLUMN location_source TEXT;

ALTER TABLE sale_returns ADD COLUMN representative_id INTEGER REFERENCES users (id) ON DELETE SET NULL;
ALTER TABLE sale_returns ADD COLUMN latitude REAL;
ALTER TABLE sale_returns ADD COLUMN longitude REAL;
ALTER TABLE sale_returns ADD COLUMN location_accuracy REAL;
ALTER TABLE sale_returns ADD COLUMN location_source TEXT;

CREATE INDEX idx_users_type ON users (type);
CREATE INDEX idx_sales_representative ON sales (representative_id);
CREATE INDEX idx_sale_returns_representative ON sale_returns (representative_id);
