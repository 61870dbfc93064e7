CREATE TABLE IF NOT EXISTS whatsapp_messages (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    branch_id INT DEFAULT 1,
    profile VARCHAR(191) NOT NULL,
    sale_id INT,
    contact_id INT,
    phone VARCHAR(191),
    status VARCHAR(20) NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'sent', 'failed')),
    error TEXT,
    message TEXT,
    attempts INT NOT NULL DEFAULT 0,
    sent_at DATETIME,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_whatsapp_messages_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE NO ACTION,
    CONSTRAINT fk_whatsapp_messages_sale_id FOREIGN KEY (sale_id) REFERENCES sales (id) ON DELETE SET NULL,
    CONSTRAINT fk_whatsapp_messages_contact_id FOREIGN KEY (contact_id) REFERENCES contacts (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_whatsapp_messages_sale ON whatsapp_messages (sale_id);
CREATE INDEX IF NOT EXISTS idx_whatsapp_messages_branch ON whatsapp_messages (branch_id);
CREATE INDEX IF NOT EXISTS idx_whatsapp_messages_status ON whatsapp_messages (status);
