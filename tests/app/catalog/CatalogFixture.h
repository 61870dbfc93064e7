/*
 * Writes branches, units, products, combo parts and stock movements straight into the tables
 * through QueryBuilder, so a test can set up its data without going through the stores it checks.
 * The insert helpers are static and take no session, yet they need a live fixture, whose base
 * opens the database they write to. Those that return an id hand it to later calls: a product's id
 * goes into a combo item, a branch offer or a movement.
 */
#pragma once

#include "support/ShellFixture.h"

#include "app/data/QueryBuilder.h"
#include "app/shell/BranchStore.h"
#include "app/shell/SettingStore.h"

#include <QString>
#include <QVariant>

// A migrated database with a page session, and short ways to write catalogue and ledger
// rows the way the document writers do.
class CatalogFixture : public ShellFixture
{
public:
    CatalogFixture() { session->settings().load(); }

    static qint64 addBranch(const QString &name)
    {
        return QueryBuilder::table("branches").insert({{"name", name}}).lastInsertId;
    }

    static qint64 addUnit(const QString &name, const QVariant &shortName = {})
    {
        return QueryBuilder::table("units").insert({{"name", name}, {"short_name", shortName}}).lastInsertId;
    }

    struct Product
    {
        QString name;
        QString type = "single";
        QVariant costPrice = 0;
        QVariant parentId;
        QVariant sku;
        QVariant barcode;
        int isActive = 1;
        int allowStock = 1;
        QVariant unitId;
        QVariant salePrice = 0;
    };

    // Each column is named in the insert, so an unset field takes the default of the struct above,
    // not one of the table.
    static qint64 addProduct(const Product &p)
    {
        return QueryBuilder::table("products")
            .insert({{"name", p.name},
                     {"product_type", p.type},
                     {"cost_price", p.costPrice},
                     {"sale_price", p.salePrice},
                     {"parent_id", p.parentId},
                     {"sku", p.sku},
                     {"barcode", p.barcode},
                     {"is_active", p.isActive},
                     {"allow_stock", p.allowStock},
                     {"unit_id", p.unitId}})
            .lastInsertId;
    }
    static qint64 addProduct(const QString &name, const QVariant &costPrice = 0)
    {
        Product p;
        p.name = name;
        p.costPrice = costPrice;
        return addProduct(p);
    }

    static void addComboItem(qint64 combo, qint64 component, double quantity)
    {
        QueryBuilder::table("product_combo_items")
            .insert({{"combo_product_id", combo}, {"component_product_id", component}, {"quantity", quantity}});
    }

    static void offerIn(qint64 product, qint64 branch)
    {
        QueryBuilder::table("product_branches").insert({{"product_id", product}, {"branch_id", branch}});
    }

    // Movements of one product get increasing times unless one is given, so the order in
    // which a test writes them is their ledger order.
    static qint64 move(qint64 product, const QString &type, double quantity, const QVariant &unitCost = 0,
                       qint64 branch = 1, QString occurredAt = {})
    {
        // The counter lives as long as the process and a new fixture does not reset it. The first
        // default time is 2026-01-01 08:01:00 and the next 08:02:00, so tests may rely on the
        // order but not on exact times. A movement given its own time leaves the counter alone.
        static int tick = 0;
        if (occurredAt.isEmpty())
            occurredAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(++tick * 60).toString("yyyy-MM-dd HH:mm:ss");
        return QueryBuilder::table("stock_movements")
            .insert({{"branch_id", branch},
                     {"product_id", product},
                     {"type", type},
                     {"quantity", quantity},
                     {"unit_cost", unitCost},
                     {"occurred_at", occurredAt}})
            .lastInsertId;
    }

    void setAllowBranches(bool on) { session->settings().set("allow_branches", on); }
};
