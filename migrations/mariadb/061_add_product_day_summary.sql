-- What each product sold and what came back against a sale, summed per day, branch and
-- product, so that the product-sales report and the dashboard's best sellers read a row per
-- product and day rather than every line of a year. The day is the document's date as
-- 'YYYY-MM-DD' ('' for none) and the branch 0 for none, so a period and a branch pick exactly
-- the documents they pick themselves. It copies the documents: the writers add to it in
-- their transactions, a restore rebuilds it, backups leave it out. Every statement may run
-- again after an interrupted start.
CREATE TABLE IF NOT EXISTS summary_product_days (
    day CHAR(10) NOT NULL,
    branch_id INT NOT NULL,
    product_id INT NOT NULL,
    sold_lines INT NOT NULL DEFAULT 0,
    sold_qty DOUBLE NOT NULL DEFAULT 0,
    sold_total DOUBLE NOT NULL DEFAULT 0,
    sold_cost DOUBLE NOT NULL DEFAULT 0,
    returned_qty DOUBLE NOT NULL DEFAULT 0,
    returned_total DOUBLE NOT NULL DEFAULT 0,
    returned_cost DOUBLE NOT NULL DEFAULT 0,
    PRIMARY KEY (day, branch_id, product_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
-- A long period reads the product's rows in product order, which groups them without a sort.
CREATE INDEX IF NOT EXISTS idx_summary_product_days_product ON summary_product_days (product_id, day, branch_id, sold_lines,
    sold_qty, sold_total, sold_cost, returned_qty, returned_total, returned_cost);
DELETE FROM summary_product_days;
INSERT INTO summary_product_days (day, branch_id, product_id, sold_lines, sold_qty, sold_total, sold_cost, returned_qty,
                                  returned_total, returned_cost)
SELECT COALESCE(DATE_FORMAT(s.invoice_date, '%Y-%m-%d'), ''), COALESCE(s.branch_id, 0), si.product_id, COUNT(*),
       SUM(si.quantity * COALESCE(si.unit_factor, 1)), SUM(COALESCE(si.line_total, 0)), SUM(si.quantity * COALESCE(si.unit_cost, 0)),
       0, 0, 0
FROM sales s JOIN sale_items si ON si.sale_id = s.id
WHERE s.status = 'completed'
GROUP BY COALESCE(DATE_FORMAT(s.invoice_date, '%Y-%m-%d'), ''), COALESCE(s.branch_id, 0), si.product_id;
INSERT INTO summary_product_days (day, branch_id, product_id, sold_lines, sold_qty, sold_total, sold_cost, returned_qty,
                                  returned_total, returned_cost)
SELECT COALESCE(DATE_FORMAT(sr.return_date, '%Y-%m-%d'), ''), COALESCE(sr.branch_id, 0), sri.product_id, 0, 0, 0, 0,
       SUM(sri.quantity * COALESCE(sri.unit_factor, 1)), SUM(COALESCE(sri.line_total, 0)),
       SUM(sri.quantity * COALESCE(sri.unit_cost, 0))
FROM sale_returns sr JOIN sale_return_items sri ON sri.sale_return_id = sr.id
WHERE sr.sale_id IS NOT NULL
GROUP BY COALESCE(DATE_FORMAT(sr.return_date, '%Y-%m-%d'), ''), COALESCE(sr.branch_id, 0), sri.product_id
ON DUPLICATE KEY UPDATE returned_qty = returned_qty + VALUES(returned_qty),
    returned_total = returned_total + VALUES(returned_total), returned_cost = returned_cost + VALUES(returned_cost);
