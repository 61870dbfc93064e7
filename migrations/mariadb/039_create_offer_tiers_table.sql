CREATE TABLE IF NOT EXISTS offer_tiers (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    offer_id INT NOT NULL,
    min_quantity DOUBLE NOT NULL DEFAULT 0,
    discount_type VARCHAR(50) NOT NULL DEFAULT 'percentage' CHECK (discount_type IN ('percentage', 'fixed')),
    discount_value DOUBLE NOT NULL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_offer_tiers_offer_id FOREIGN KEY (offer_id) REFERENCES offers (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_offer_tiers_offer ON offer_tiers (offer_id);
