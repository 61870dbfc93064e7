CREATE TABLE whatsapp_messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    branch_id INTEGER DEFAULT 1 REFERENCES branches (id) ON DELETE NO ACTION,
    profile TEXT NOT NULL,
    sale_id INTEGER REFERENCES sales (id) ON DELETE SET NULL,
    contact_id INTEGER REFERENCES contacts (id) ON DELETE SET NULL,
    phone TEXT,
    status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'sent', 'failed')),
    error TEXT,
    message TEXT,
    attempts INTEGER NOT NULL DEFAULT 0,
    sent_at DATETIME,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX idx_whatsapp_messages_sale ON whatsapp_messages (sale_id);
CREATE INDEX idx_whatsapp_messages_branch ON whatsapp_messages (branch_id);
CREATE INDEX idx_whatsapp_messages_status ON whatsapp_messages (status);
