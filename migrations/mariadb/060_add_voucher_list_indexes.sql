-- The vouchers list shows a branch's vouchers newest first by date: without an index on the
-- date every page sorted all of the branch's vouchers, and the more a page turned the longer
-- it took. A date index serves every branch at once; the (branch, date) one serves a single
-- branch and every look-up the branch index served (the branch's foreign key included), so
-- that one goes. Every statement may run again after an interrupted start.
CREATE INDEX IF NOT EXISTS idx_vouchers_voucher_date ON vouchers (voucher_date);
CREATE INDEX IF NOT EXISTS idx_vouchers_branch_date ON vouchers (branch_id, voucher_date);
DROP INDEX IF EXISTS idx_vouchers_branch ON vouchers;
