-- The expenses page lists the newest expense dates first.
CREATE INDEX IF NOT EXISTS idx_expenses_date ON expenses (expense_date, id);
