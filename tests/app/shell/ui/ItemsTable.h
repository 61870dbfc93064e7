#pragma once

#include "app/data/QueryBuilder.h"

#include <QString>

// A small entity table for the kit's tests: `count` rows named "Item 1" ... created a day
// apart, every third one inactive.
inline void createItems(int count)
{
    const auto connection = QueryBuilder::open();
    connection->execute("CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                        "sku TEXT UNIQUE, branch_id INTEGER NOT NULL DEFAULT 1, is_active INTEGER NOT NULL DEFAULT 1, "
                        "created_at TEXT, updated_at TEXT)",
                        {});
    QueryBuilder::transaction([&](QueuedConnection &c) {
        for (int i = 1; i <= count; ++i) {
            const QString day = QDate(2026, 1, 1).addDays(i - 1).toString("yyyy-MM-dd") + " 10:00:00";
            c.execute("INSERT INTO items (name, sku, is_active, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
                      {QString("Item %1").arg(i), QString("SKU%1").arg(i, 6, 10, QChar('0')), i % 3 == 0 ? 0 : 1, day, day});
        }
    });
}
