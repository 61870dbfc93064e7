-- The reports and the dashboard sum a period's sale lines (quantities, totals, costs) by
-- product, reaching them through their sales. An index of the sale that also holds the
-- product and the summed columns hands every line over without reading the line itself;
-- it leads with the sale, so it serves every look-up the sale index served (the sale's
-- foreign key included), and that one goes. Every statement may run again after an
-- interrupted start.
CREATE INDEX IF NOT EXISTS idx_sale_items_sale_sums ON sale_items (sale_id, product_id, quantity, unit_factor, line_total,
                                                                   unit_cost);
DROP INDEX IF EXISTS idx_sale_items_sale ON sale_items;
-- The customers' due report sums every customer's completed sales: with the totals in the
-- customer index the sums come from it in customer order, without reading the sales. It
-- serves every look-up of a customer's documents the customer index served (the customer's
-- foreign key included).
CREATE INDEX IF NOT EXISTS idx_sales_customer_sums ON sales (customer_id, status, grand_total, paid_amount);
DROP INDEX IF EXISTS idx_sales_customer ON sales;
