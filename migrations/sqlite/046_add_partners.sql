-- foreign_keys: off
-- Rebuilds contacts to admit partners, the same way as the marketer migration: with foreign
-- keys off, so the rows that refer to contacts are neither cleared nor cascaded.
CREATE TABLE contacts_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    type TEXT DEFAULT 'customer' CHECK (type IN ('customer', 'supplier', 'delivery', 'marketer', 'partner')),
    name TEXT NOT NULL,
    business_name TEXT,
    email TEXT,
    phone TEXT,
    mobile TEXT,
    contact_number INTEGER,
    address_line_1 TEXT,
    address_line_2 TEXT,
    city TEXT,
    state TEXT,
    country TEXT,
    zip_code TEXT,
    balance REAL DEFAULT 0,
    credit_limit REAL DEFAULT 0,
    pay_term_number INTEGER,
    pay_term_type TEXT,
    opening_balance REAL DEFAULT 0,
    opening_balance_type TEXT,
    tax_number TEXT,
    vat_number TEXT,
    accounting_account_id INTEGER,
    commission_type TEXT DEFAULT 'percent' CHECK (commission_type IN ('percent', 'amount')),
    commission_value REAL DEFAULT 0,
    is_wholesale INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE (type, contact_number)
);

INSERT INTO contacts_new (
    id, uuid, type, name, business_name, email, phone, mobile, contact_number,
    address_line_1, address_line_2, city, state, country, zip_code, balance, credit_limit,
    pay_term_number, pay_term_type, opening_balance, opening_balance_type, tax_number, vat_number,
    accounting_account_id, commission_type, commission_value, is_wholesale, is_active,
    created_at, updated_at)
SELECT
    id, uuid, type, name, business_name, email, phone, mobile, contact_number,
    address_line_1, address_line_2, city, state, country, zip_code, balance, credit_limit,
    pay_term_number, pay_term_type, opening_balance, opening_balance_type, tax_number, vat_number,
    accounting_account_id, commission_type, commission_value, is_wholesale, is_active,
    created_at, updated_at
FROM contacts;

DELETE FROM sqlite_sequence WHERE name = 'contacts_new';
INSERT INTO sqlite_sequence (name, seq) SELECT 'contacts_new', seq FROM sqlite_sequence WHERE name = 'contacts';

DROP TABLE contacts;
ALTER TABLE contacts_new RENAME TO contacts;

CREATE TABLE sale_partners (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    {{uuid}},
    sale_id INTEGER NOT NULL REFERENCES sales (id) ON DELETE CASCADE,
    partner_id INTEGER NOT NULL REFERENCES contacts (id) ON DELETE CASCADE,
    commission_type TEXT,
    commission_value REAL DEFAULT 0,
    commission REAL NOT NULL DEFAULT 0,
    paid_commission REAL NOT NULL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE (sale_id, partner_id)
);

CREATE INDEX idx_sale_partners_partner ON sale_partners (partner_id);
