ALTER TABLE shifts ADD COLUMN closing_cash REAL;
