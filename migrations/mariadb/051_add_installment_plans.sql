CREATE TABLE IF NOT EXISTS installment_plans (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    name VARCHAR(191) NOT NULL,
    down_payment_percent DOUBLE DEFAULT 0,
    interest_percent DOUBLE DEFAULT 0,
    notes TEXT,
    is_active TINYINT(1) DEFAULT 1,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS installment_plan_items (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    plan_id INT NOT NULL,
    sort INT DEFAULT 0,
    label VARCHAR(255),
    share_percent DOUBLE NOT NULL DEFAULT 0,
    due_after_value INT NOT NULL DEFAULT 0,
    due_after_type VARCHAR(50) NOT NULL DEFAULT 'months',
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_installment_plan_items_plan_id FOREIGN KEY (plan_id) REFERENCES installment_plans (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_installment_plan_items_plan ON installment_plan_items (plan_id);

CREATE TABLE IF NOT EXISTS installment_plan_products (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    plan_id INT NOT NULL,
    product_id INT NOT NULL,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_installment_plan_products_plan_id FOREIGN KEY (plan_id) REFERENCES installment_plans (id) ON DELETE CASCADE,
    CONSTRAINT fk_installment_plan_products_product_id FOREIGN KEY (product_id) REFERENCES products (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_installment_plan_products_product ON installment_plan_products (product_id);
CREATE INDEX IF NOT EXISTS idx_installment_plan_products_plan ON installment_plan_products (plan_id);

CREATE TABLE IF NOT EXISTS installment_contracts (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    sale_id INT NOT NULL,
    sale_item_id INT NOT NULL,
    product_id INT,
    plan_id INT,
    plan_name VARCHAR(255) NOT NULL,
    notes TEXT,
    base_amount DOUBLE NOT NULL DEFAULT 0,
    down_payment_percent DOUBLE DEFAULT 0,
    down_payment DOUBLE DEFAULT 0,
    financed_amount DOUBLE NOT NULL DEFAULT 0,
    interest_percent DOUBLE DEFAULT 0,
    interest_amount DOUBLE DEFAULT 0,
    total DOUBLE NOT NULL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME,
    CONSTRAINT fk_installment_contracts_sale_id FOREIGN KEY (sale_id) REFERENCES sales (id) ON DELETE CASCADE,
    CONSTRAINT fk_installment_contracts_sale_item_id FOREIGN KEY (sale_item_id) REFERENCES sale_items (id) ON DELETE CASCADE,
    CONSTRAINT fk_installment_contracts_product_id FOREIGN KEY (product_id) REFERENCES products (id) ON DELETE SET NULL,
    CONSTRAINT fk_installment_contracts_plan_id FOREIGN KEY (plan_id) REFERENCES installment_plans (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_installment_contracts_sale ON installment_contracts (sale_id);
CREATE INDEX IF NOT EXISTS idx_installment_contracts_sale_item ON installment_contracts (sale_item_id);

CREATE TABLE IF NOT EXISTS installment_contract_items (
    id INT AUTO_INCREMENT PRIMARY KEY,
    {{uuid}},
    contract_id INT NOT NULL,
    sort INT DEFAULT 0,
    label VARCHAR(255),
    share_percent DOUBLE DEFAULT 0,
    amount DOUBLE NOT NULL DEFAULT 0,
    due_after_value INT NOT NULL DEFAULT 0,
    due_after_type VARCHAR(50) NOT NULL DEFAULT 'months',
    due_date DATE,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    CONSTRAINT fk_installment_contract_items_contract_id FOREIGN KEY (contract_id) REFERENCES installment_contracts (id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE INDEX IF NOT EXISTS idx_installment_contract_items_contract ON installment_contract_items (contract_id);
