#pragma once

// The stock-kept products the checkout benchmarks sell, written by one bare statement inside
// the caller's transaction: ids 1..count, "Product <id>", barcode "62" and the id in ten
// digits, cost id % 50 + 1 and price four above it.
#include <QByteArray>

#include <sqlite3.h>

inline void insertBarcodedProducts(sqlite3 *db, int count)
{
    sqlite3_stmt *product = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO products (id, name, barcode, cost_price, sale_price, allow_stock) VALUES (?, ?, ?, ?, ?, 1)",
                       -1, &product, nullptr);
    for (int id = 1; id <= count; ++id) {
        const QByteArray name = "Product " + QByteArray::number(id);
        const QByteArray code = "62" + QByteArray::number(id).rightJustified(10, '0');
        sqlite3_bind_int(product, 1, id);
        sqlite3_bind_text(product, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(product, 3, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(product, 4, id % 50 + 1);
        sqlite3_bind_double(product, 5, id % 50 + 5);
        sqlite3_step(product);
        sqlite3_reset(product);
    }
    sqlite3_finalize(product);
}
