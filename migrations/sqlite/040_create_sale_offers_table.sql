CREATE TABLE sale_offers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    sale_id INTEGER NOT NULL REFERENCES sales (id) ON DELETE CASCADE,
    offer_id INTEGER REFERENCES offers (id) ON DELETE SET NULL,
    offer_type TEXT,
    discount_amount REAL NOT NULL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_sale_offers_offer ON sale_offers (offer_id);
CREATE INDEX idx_sale_offers_sale ON sale_offers (sale_id);
