#pragma once

#include "app/catalog/CatalogFixture.h"
#include "app/data/ProductDaySummary.h"
#include "app/data/QueuedConnection.h"

#include <QDate>
#include <QDateTime>

// A small shop for the dashboard's figures, "today" being 2026-12-16 (a Wednesday):
//  branch 1, today 10:00: sale 230 (A 2 x 100 at cost 50, B 1 x 30 at cost 10), returned B
//    against it (30, cost 10); a return of 50 without a sale; an expense of 20; a cancelled
//    sale of 999.
//  branch 1, two days ago: sale 100 (C at cost 40); five days ago: sale of E, 100 less a cart
//    discount of 10, fully returned for 90 the same day.
//  branch 2, today 11:00: sale 70 (C at cost 40). Last month: a sale of 500.
//  Low stock: A (3 in branch 1, 1 in branch 2, min 5), F (1 in branch 2, offered there only,
//  min 3), G (none, min 1); never B (min 0), D (inactive), nor V (a variant).
class DashboardFixture : public CatalogFixture
{
public:
    static QDate today() { return QDate(2026, 12, 16); }

    DashboardFixture()
    {
        signInAdmin();
        seed();
    }

    // The rows above, in a migrated database (also used by the screen tests).
    static void seed()
    {
        const qint64 branch2 = addBranch("Second");
        const qint64 a = product("A", 5);
        const qint64 b = product("B", 0);
        const qint64 c = product("C", 2);
        product("D", 5, 0);
        const qint64 e = product("E", 0);
        const qint64 f = product("F", 3);
        product("G", 1);
        Product variant;
        variant.name = "V";
        variant.parentId = c;
        QueryBuilder::table("products").where("id", addProduct(variant)).update({{"min_stock_level", 9}});
        offerIn(f, branch2);
        move(a, "in", 3);
        move(a, "in", 1, 0, branch2);
        move(f, "in", 1, 0, branch2);
        move(c, "in", 10);

        const qint64 first = sale(1, at(0, 10), 230, {{a, 2, 200, 50}, {b, 1, 30, 10}});
        saleReturn(1, at(0, 12), first, 30, {{b, 1, 30, 10}});
        saleReturn(1, at(0, 13), QVariant(), 50, {{a, 1, 50, 50}});
        sale(1, at(0, 14), 999, {{a, 5, 999, 50}}, "cancelled");
        QueryBuilder::table("expenses").insert({{"branch_id", 1}, {"title", "Tea"}, {"amount", 20},
                                                {"expense_date", today().toString("yyyy-MM-dd")}});
        sale(1, at(-2, 9), 100, {{c, 1, 100, 40}});
        const qint64 discounted = sale(1, at(-5, 9), 90, {{e, 1, 100, 60}});
        saleReturn(1, at(-5, 15), discounted, 90, {{e, 1, 90, 60}});
        sale(branch2, at(0, 11), 70, {{c, 1, 70, 40}});
        sale(1, "2026-11-30 09:00:00", 500, {{a, 1, 500, 50}});
    }

    struct Line
    {
        qint64 product;
        double quantity;
        double lineTotal;
        double unitCost;
    };

    static QString at(int daysFromToday, int hour)
    {
        return QDateTime(today().addDays(daysFromToday), QTime(hour, 0)).toString("yyyy-MM-dd HH:mm:ss");
    }

    static qint64 product(const QString &name, double minimum, int active = 1)
    {
        const qint64 id = addProduct(name);
        QueryBuilder::table("products").where("id", id).update({{"min_stock_level", minimum}, {"is_active", active}});
        return id;
    }

    static qint64 sale(qint64 branch, const QString &when, double total, const QList<Line> &lines,
                       const QString &status = "completed")
    {
        static int number = 0;
        qint64 id = 0;
        QueryBuilder::transaction([&](QueuedConnection &) {
            id = QueryBuilder::table("sales")
                     .insert({{"branch_id", branch}, {"invoice_number", ++number}, {"invoice_date", when},
                              {"status", status}, {"grand_total", total}, {"payment_method", "cash"}})
                     .lastInsertId;
            for (const Line &line : lines)
                QueryBuilder::table("sale_items")
                    .insert({{"sale_id", id}, {"product_id", line.product}, {"quantity", line.quantity},
                             {"line_total", line.lineTotal}, {"unit_cost", line.unitCost}});
            productdays::addSale(id); // as the checkout leaves it
        });
        return id;
    }

    static qint64 saleReturn(qint64 branch, const QString &when, const QVariant &saleId, double total,
                             const QList<Line> &lines)
    {
        static int number = 0;
        qint64 id = 0;
        QueryBuilder::transaction([&](QueuedConnection &) {
            id = QueryBuilder::table("sale_returns")
                     .insert({{"branch_id", branch}, {"return_number", ++number}, {"sale_id", saleId},
                              {"return_date", when}, {"grand_total", total}})
                     .lastInsertId;
            for (const Line &line : lines)
                QueryBuilder::table("sale_return_items")
                    .insert({{"sale_return_id", id}, {"product_id", line.product}, {"quantity", line.quantity},
                             {"line_total", line.lineTotal}, {"unit_cost", line.unitCost}});
            productdays::addReturn(id); // as the return writer leaves it
        });
        return id;
    }

};
