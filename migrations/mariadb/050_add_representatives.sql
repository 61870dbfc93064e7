ALTER TABLE users ADD COLUMN IF NOT EXISTS type VARCHAR(20) DEFAULT 'user';
ALTER TABLE users ADD COLUMN IF NOT EXISTS commission_type VARCHAR(50) DEFAULT 'none';
ALTER TABLE users ADD COLUMN IF NOT EXISTS commission_value DOUBLE DEFAULT 0;
ALTER TABLE users ADD COLUMN IF NOT EXISTS latitude DOUBLE;
ALTER TABLE users ADD COLUMN IF NOT EXISTS longitude DOUBLE;
ALTER TABLE users ADD COLUMN IF NOT EXISTS location_accuracy DOUBLE;
ALTER TABLE users ADD COLUMN IF NOT EXISTS location_source VARCHAR(255);
ALTER TABLE users ADD COLUMN IF NOT EXISTS location_updated_at DATETIME;

UPDATE users SET type = 'user' WHERE type IS NULL;
UPDATE users SET commission_type = 'none' WHERE commission_type IS NULL;

ALTER TABLE sales ADD COLUMN IF NOT EXISTS representative_id INT;
ALTER TABLE sales ADD CONSTRAINT fk_sales_representative_id FOREIGN KEY IF NOT EXISTS (representative_id) REFERENCES users (id) ON DELETE SET NULL;
ALTER TABLE sales ADD COLUMN IF NOT EXISTS representative_commission DOUBLE DEFAULT 0;
ALTER TABLE sales ADD COLUMN IF NOT EXISTS paid_representative_commission DOUBLE DEFAULT 0;
ALTER TABLE sales ADD COLUMN IF NOT EXISTS latitude DOUBLE;
ALTER TABLE sales ADD COLUMN IF NOT EXISTS longitude DOUBLE;
ALTER TABLE sales ADD COLUMN IF NOT EXISTS location_accuracy DOUBLE;
ALTER TABLE sales ADD COLUMN IF NOT EXISTS location_source VARCHAR(255);

ALTER TABLE sale_returns ADD COLUMN IF NOT EXISTS representative_id INT;
ALTER TABLE sale_returns ADD CONSTRAINT fk_sale_returns_representative_id FOREIGN KEY IF NOT EXISTS (representative_id) REFERENCES users (id) ON DELETE SET NULL;
ALTER TABLE sale_returns ADD COLUMN IF NOT EXISTS latitude DOUBLE;
ALTER TABLE sale_returns ADD COLUMN IF NOT EXISTS longitude DOUBLE;
ALTER TABLE sale_returns ADD COLUMN IF NOT EXISTS location_accuracy DOUBLE;
ALTER TABLE sale_returns ADD COLUMN IF NOT EXISTS location_source VARCHAR(255);

CREATE INDEX IF NOT EXISTS idx_users_type ON users (type);
CREATE INDEX IF NOT EXISTS idx_sales_representative ON sales (representative_id);
CREATE INDEX IF NOT EXISTS idx_sale_returns_representative ON sale_returns (representative_id);
