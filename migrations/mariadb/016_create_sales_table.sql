CREATE TABLE IF NOT EXISTS sales (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    branch_id INT DEFAULT 1,
    invoice_number INT UNIQUE,
    customer_id INT,
    cashier_id INT,
    cashier_name VARCHAR(255),
    delivery_id INT,
    table_id INT,
    shift_id INT,
    invoice_date DATETIME DEFAULT CURRENT_TIMESTAMP,
    status VARCHAR(20) NOT NULL DEFAULT 'completed' CHECK (status IN ('completed', 'cancelled')),
    subtotal DOUBLE DEFAULT 0,
    tax_total DOUBLE DEFAULT 0,
    discount DOUBLE DEFAULT 0,
    grand_total DOUBLE DEFAULT 0,
    paid_amount DOUBLE DEFAULT 0,
    payment_method VARCHAR(50),
    notes TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_sales_branch_id FOREIGN KEY (branch_id) REFERENCES branches (id) ON DELETE NO ACTION,
    CONSTRAINT fk_sales_customer_id FOREIGN KEY (customer_id) REFERENCES contacts (id) ON DELETE SET NULL,
    CONSTRAINT fk_sales_cashier_id FOREIGN KEY (cashier_id) REFERENCES users (id) ON DELETE SET NULL,
    CONSTRAINT fk_sales_delivery_id FOREIGN KEY (delivery_id) REFERENCES contacts (id) ON DELETE SET NULL,
    CONSTRAINT fk_sales_table_id FOREIGN KEY (table_id) REFERENCES `tables` (id) ON DELETE SET NULL,
    CONSTRAINT fk_sales_shift_id FOREIGN KEY (shift_id) REFERENCES shifts (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_sales_shift ON sales (shift_id);
CREATE INDEX IF NOT EXISTS idx_sales_branch ON sales (branch_id);
