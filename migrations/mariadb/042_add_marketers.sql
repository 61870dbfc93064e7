-- Contacts admit marketers. The table is not rebuilt: its type check is replaced in place
-- (under whichever name an older server gave it) and the commission columns are added at
-- the end. Every statement can run again, since DDL commits on its own and a start cut
-- short half-way runs this migration again.
ALTER TABLE contacts DROP CONSTRAINT IF EXISTS chk_contacts_type;
ALTER TABLE contacts DROP CONSTRAINT IF EXISTS `type`;
ALTER TABLE contacts DROP CONSTRAINT IF EXISTS contacts_chk_1;
ALTER TABLE contacts ADD CONSTRAINT chk_contacts_type CHECK (type IN ('customer', 'supplier', 'delivery', 'marketer'));
ALTER TABLE contacts ADD COLUMN IF NOT EXISTS commission_type VARCHAR(20) DEFAULT 'percent' CHECK (commission_type IN ('percent', 'amount'));
ALTER TABLE contacts ADD COLUMN IF NOT EXISTS commission_value DOUBLE DEFAULT 0;

ALTER TABLE sales ADD COLUMN IF NOT EXISTS marketer_id INT;
ALTER TABLE sales ADD CONSTRAINT fk_sales_marketer_id FOREIGN KEY IF NOT EXISTS (marketer_id) REFERENCES contacts (id) ON DELETE SET NULL;
ALTER TABLE sales ADD COLUMN IF NOT EXISTS marketer_commission DOUBLE DEFAULT 0;
CREATE INDEX IF NOT EXISTS idx_sales_marketer ON sales (marketer_id);
