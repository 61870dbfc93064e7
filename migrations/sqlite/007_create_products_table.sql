CREATE TABLE products (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    name TEXT NOT NULL,
    description TEXT,
    sku TEXT UNIQUE COLLATE NOCASE,
    barcode TEXT UNIQUE COLLATE NOCASE,
    image TEXT,
    category_id INTEGER REFERENCES categories (id) ON DELETE SET NULL,
    unit_id INTEGER REFERENCES units (id) ON DELETE SET NULL,
    tax_rate_id INTEGER REFERENCES tax_rates (id) ON DELETE SET NULL,
    brand_id INTEGER REFERENCES brands (id) ON DELETE SET NULL,
    warranty_id INTEGER REFERENCES warranties (id) ON DELETE SET NULL,
    cost_price REAL DEFAULT 0,
    sale_price REAL DEFAULT 0,
    price_includes_tax INTEGER DEFAULT 1,
    min_stock_level REAL DEFAULT 0,
    allow_expiry INTEGER DEFAULT 0,
    expire_after_value INTEGER DEFAULT 0,
    expire_after_type TEXT DEFAULT 'months' CHECK (expire_after_type IN ('years', 'months', 'days')),
    min_expiry_level INTEGER DEFAULT 0,
    allow_stock INTEGER DEFAULT 1,
    is_active INTEGER DEFAULT 1,
    product_type TEXT NOT NULL DEFAULT 'single' CHECK (product_type IN ('single', 'variation', 'combo')),
    parent_id INTEGER REFERENCES products (id) ON DELETE CASCADE,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_products_parent ON products (parent_id);
CREATE INDEX idx_products_type ON products (product_type);
