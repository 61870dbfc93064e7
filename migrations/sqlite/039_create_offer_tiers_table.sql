CREATE TABLE offer_tiers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    offer_id INTEGER NOT NULL REFERENCES offers (id) ON DELETE CASCADE,
    min_quantity REAL NOT NULL DEFAULT 0,
    discount_type TEXT NOT NULL DEFAULT 'percentage' CHECK (discount_type IN ('percentage', 'fixed')),
    discount_value REAL NOT NULL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_offer_tiers_offer ON offer_tiers (offer_id);
