CREATE TABLE product_offers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    offer_id INTEGER NOT NULL REFERENCES offers (id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE UNIQUE INDEX idx_product_offers_pair ON product_offers (offer_id, product_id);
CREATE INDEX idx_product_offers_product ON product_offers (product_id);
