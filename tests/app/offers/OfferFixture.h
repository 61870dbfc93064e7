/*
 * Prepares a migrated database in its constructor and fills it through static helpers that each
 * insert rows with QueryBuilder. The ids returned by addProduct(), addBranch() and addOffer() are
 * what the linking helpers take, so products and branches come first, then offers, then branch
 * limits and tiers. The helpers work on whatever database is current, so a fixture object has to
 * be alive while they are used.
 */
#pragma once

#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "support/TestDataDir.h"

#include <QVariantMap>

// A migrated database in a temporary folder with helpers to write products and offers.
class OfferFixture
{
public:
    OfferFixture()
    {
        // m_dir is a member and is therefore already constructed when this body runs, so the
        // connection is opened after the test directory is set up.
        QueryBuilder::open();
        TestDataDir::migrate();
    }

    // The parent decides the product type: without one the row is "single" with a null parent_id,
    // with one it is a "variation".
    static qint64 addProduct(const QString &name, double price = 10, const QVariant &parentId = {})
    {
        return QueryBuilder::table("products")
            .insert({{"name", name}, {"sale_price", price}, {"parent_id", parentId},
                     {"product_type", parentId.isNull() ? "single" : "variation"}})
            .lastInsertId;
    }
    static qint64 addBranch(const QString &name)
    {
        return QueryBuilder::table("branches").insert({{"name", name}}).lastInsertId;
    }
    // An offer row; `values` override the defaults (an active 10 % discount without dates).
    static qint64 addOffer(const QVariantMap &values, const QList<qint64> &products = {})
    {
        // These four columns are always written, from `values` where given and from the defaults
        // otherwise.
        SqlRecord record{{"name", values.value("name", "Offer")},
                         {"offer_type", values.value("offer_type", "percentage_discount")},
                         {"value", values.value("value", 10)},
                         {"is_active", values.value("is_active", 1)}};
        for (auto it = values.begin(); it != values.end(); ++it) {
            // Skips the columns already in the record, so none is named twice in the insert. With
            // value 5 and min_amount 100, value is set above and only min_amount is appended.
            if (it.key() != "name" && it.key() != "offer_type" && it.key() != "value" && it.key() != "is_active")
                record.append({it.key(), it.value()});
        }
        const qint64 id = QueryBuilder::table("offers").insert(record).lastInsertId;
        // The links need the new offer's id, so they follow the insert. An empty list writes no
        // link rows.
        for (qint64 product : products)
            QueryBuilder::table("product_offers").insert({{"offer_id", id}, {"product_id", product}});
        return id;
    }
    static void limitToBranch(qint64 offerId, qint64 branchId)
    {
        QueryBuilder::table("offer_branches").insert({{"offer_id", offerId}, {"branch_id", branchId}});
    }
    // `value` is read in the unit that `type` names, a percentage unless the caller says
    // otherwise.
    static void addTier(qint64 offerId, double minQuantity, double value, const QString &type = "percentage")
    {
        QueryBuilder::table("offer_tiers")
            .insert({{"offer_id", offerId}, {"min_quantity", minQuantity}, {"discount_type", type},
                     {"discount_value", value}});
    }

private:
    TestDataDir m_dir;
};
