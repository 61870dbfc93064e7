ALTER TABLE stock_movements ADD COLUMN IF NOT EXISTS unit_cost DOUBLE DEFAULT 0;
ALTER TABLE sale_items ADD COLUMN IF NOT EXISTS unit_cost DOUBLE DEFAULT 0;
ALTER TABLE sale_return_items ADD COLUMN IF NOT EXISTS unit_cost DOUBLE DEFAULT 0;

-- Back-fill of the costs of existing rows. The net factor of a purchase spreads its document
-- discount over its lines: 1 - discount / subtotal when both are positive (never below 0),
-- else 1. Every division by a quantity goes through NULLIF: in strict mode the server refuses
-- a division by zero, where the value must fall through to the next choice instead;
-- anything left without a value costs 0. The statements only recompute, so running them
-- again after an interrupted start gives the same costs.

-- Stock received by a purchase: what its lines of the product cost net, per base unit.
UPDATE stock_movements SET unit_cost = COALESCE((
    SELECT SUM(pi.line_total * CASE WHEN p.subtotal > 0 AND p.discount > 0
                                    THEN CASE WHEN p.discount >= p.subtotal THEN 0 ELSE 1 - p.discount / p.subtotal END
                                    ELSE 1 END)
           / NULLIF(SUM(pi.quantity * pi.unit_factor), 0)
    FROM purchase_items pi
    JOIN purchases p ON p.id = pi.purchase_id
    WHERE pi.purchase_id = stock_movements.source_id AND pi.product_id = stock_movements.product_id
), 0)
WHERE source_type = 'purchase';

-- Stock sent back by a purchase return: its lines of the product, per base unit.
UPDATE stock_movements SET unit_cost = COALESCE((
    SELECT SUM(pri.line_total) / NULLIF(SUM(pri.quantity * pri.unit_factor), 0)
    FROM purchase_return_items pri
    WHERE pri.purchase_return_id = stock_movements.source_id AND pri.product_id = stock_movements.product_id
), 0)
WHERE source_type = 'purchase_return';

-- Sale lines: the base-unit cost of the latest received purchase line of the product bought
-- at or before the sale, else the product's cost price, for one of the line's unit.
UPDATE sale_items SET unit_cost = COALESCE(unit_factor * COALESCE((
    SELECT pi.line_total * CASE WHEN p.subtotal > 0 AND p.discount > 0
                                THEN CASE WHEN p.discount >= p.subtotal THEN 0 ELSE 1 - p.discount / p.subtotal END
                                ELSE 1 END
           / NULLIF(pi.quantity * pi.unit_factor, 0)
    FROM purchase_items pi
    JOIN purchases p ON p.id = pi.purchase_id
    WHERE pi.product_id = sale_items.product_id
      AND p.status = 'received'
      AND pi.quantity * pi.unit_factor > 0
      AND p.purchase_date <= (SELECT s.invoice_date FROM sales s WHERE s.id = sale_items.sale_id)
    ORDER BY p.purchase_date DESC, pi.id DESC
    LIMIT 1
), (SELECT pr.cost_price FROM products pr WHERE pr.id = sale_items.product_id)), 0);

-- Returned sale lines cost what the sold line cost.
UPDATE sale_return_items SET unit_cost = COALESCE(
    (SELECT si.unit_cost FROM sale_items si WHERE si.id = sale_return_items.sale_item_id),
    unit_factor * (SELECT pr.cost_price FROM products pr WHERE pr.id = sale_return_items.product_id),
    0);

-- Stock taken by a sale: its lines' cost of the product, per base unit.
UPDATE stock_movements SET unit_cost = COALESCE((
    SELECT SUM(si.quantity * si.unit_cost) / NULLIF(SUM(si.quantity * si.unit_factor), 0)
    FROM sale_items si
    WHERE si.sale_id = stock_movements.source_id AND si.product_id = stock_movements.product_id
), (SELECT pr.cost_price FROM products pr WHERE pr.id = stock_movements.product_id), 0)
WHERE source_type = 'sale';

-- Stock brought back by a sales return: the same over the return's lines.
UPDATE stock_movements SET unit_cost = COALESCE((
    SELECT SUM(sri.quantity * sri.unit_cost) / NULLIF(SUM(sri.quantity * sri.unit_factor), 0)
    FROM sale_return_items sri
    WHERE sri.sale_return_id = stock_movements.source_id AND sri.product_id = stock_movements.product_id
), (SELECT pr.cost_price FROM products pr WHERE pr.id = stock_movements.product_id), 0)
WHERE source_type = 'sale_return';

-- Every other entry (opening stock, manual entries): the product's cost price.
UPDATE stock_movements SET unit_cost = COALESCE(
    (SELECT pr.cost_price FROM products pr WHERE pr.id = stock_movements.product_id), 0)
WHERE source_type IS NULL OR source_type NOT IN ('purchase', 'purchase_return', 'sale', 'sale_return');
