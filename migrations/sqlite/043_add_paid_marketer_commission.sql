ALTER TABLE sales ADD COLUMN paid_marketer_commission REAL DEFAULT 0;
