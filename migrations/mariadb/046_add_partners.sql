-- Contacts admit partners: the type check is replaced in place, as for marketers. Every
-- statement can run again after a start cut short half-way.
ALTER TABLE contacts DROP CONSTRAINT IF EXISTS chk_contacts_type;
ALTER TABLE contacts DROP CONSTRAINT IF EXISTS `type`;
ALTER TABLE contacts DROP CONSTRAINT IF EXISTS contacts_chk_1;
ALTER TABLE contacts ADD CONSTRAINT chk_contacts_type CHECK (type IN ('customer', 'supplier', 'delivery', 'marketer', 'partner'));

CREATE TABLE IF NOT EXISTS sale_partners (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    sale_id INT NOT NULL,
    partner_id INT NOT NULL,
    commission_type VARCHAR(50),
    commission_value DOUBLE DEFAULT 0,
    commission DOUBLE NOT NULL DEFAULT 0,
    paid_commission DOUBLE NOT NULL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE (sale_id, partner_id),
    CONSTRAINT fk_sale_partners_sale_id FOREIGN KEY (sale_id) REFERENCES sales (id) ON DELETE CASCADE,
    CONSTRAINT fk_sale_partners_partner_id FOREIGN KEY (partner_id) REFERENCES contacts (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_sale_partners_partner ON sale_partners (partner_id);
