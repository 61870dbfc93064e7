CREATE TABLE IF NOT EXISTS sale_offers (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    sale_id INT NOT NULL,
    offer_id INT,
    offer_type VARCHAR(50),
    discount_amount DOUBLE NOT NULL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_sale_offers_sale_id FOREIGN KEY (sale_id) REFERENCES sales (id) ON DELETE CASCADE,
    CONSTRAINT fk_sale_offers_offer_id FOREIGN KEY (offer_id) REFERENCES offers (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_sale_offers_offer ON sale_offers (offer_id);
CREATE INDEX IF NOT EXISTS idx_sale_offers_sale ON sale_offers (sale_id);
