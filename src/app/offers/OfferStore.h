#pragma once

#include "app/offers/CartOffer.h"
#include "app/offers/OfferForm.h"
#include "app/shell/ListStore.h"

#include <QList>
#include <QVariantMap>

#include <optional>

class PageSession;

// The offers list (newest first, with each offer's number of products), the saving of an
// offer with its branches and tiers, the products assigned to an offer, and the cart offers
// valid now in the active branch. Filters beside the keyword: is_active, offer_type and
// date_range (offers whose period overlaps the range).
//
// Writes check the signed-in user's offers.* rights and throw AppError FORBIDDEN; a name or
// coupon code taken by another offer throws NOT_UNIQUE with details {"field": ...}, one
// longer than the server keeps TEXT_TOO_LONG. Coupon codes are compared trimmed and
// lower-cased, as the till compares them.
class OfferStore : public ListStore
{
    Q_OBJECT
public:
    OfferStore(PageSession &session, QObject *parent = nullptr);

    // Saves a form (see OfferFormRules) in one transaction: the offer row, its branches when
    // several branches are switched on (else the stored limits stay), and its tiers (none for
    // a kind that is not tiered). The list is reloaded after COMMIT. Returns the offer's id.
    qint64 save(const OfferForm &form, const std::optional<qint64> &id = std::nullopt);

    // Needs offers.delete. The offer's products, branches and tiers go with it; sales keep
    // their offer history without the reference.
    void destroyOffer(qint64 id);

    // The name (exact) or coupon code (trimmed, any letter case) is not used by another
    // offer than `exceptId`.
    bool isUniqueValue(const QString &field, const QVariant &value, const std::optional<qint64> &exceptId) const;

    // The offer with its products_count, or none.
    std::optional<SqlRow> findWithCount(qint64 id) const;

    QList<qint64> loadAssignedProductIds(qint64 offerId) const;
    // {id, name, sku, barcode, product_type} by name.
    SqlRows loadAssignedProducts(qint64 offerId) const;
    // Needs offers.assign. Replaces the offer's products with `productIds` in one
    // transaction, then reloads the list (the product count changes).
    void syncOfferProducts(qint64 offerId, const QList<qint64> &productIds);
    QList<qint64> loadAssignedBranchIds(qint64 offerId) const;
    // {id, min_quantity, discount_type, discount_value} by minimum quantity, then id.
    SqlRows loadOfferTiers(qint64 offerId) const;

    // The cart offers valid now in the active branch.
    QList<offers::CartOffer> loadActiveCartOffers() const;

protected:
    QueryBuilder baseQuery() const override;
    void applyFilters(QueryBuilder &query) const override;
    SqlRecord toRecord(const CheckedMap &form, bool creating) const override;

private:
    void requirePermission(const char *permission) const;
    void requireUnique(const OfferForm &written, const std::optional<qint64> &id) const;
    // Throws the form's first refusal (checkOfferForm), translated, before anything is written.
    static void requireValid(const OfferForm &form);
    // Throws "The selected {field} does not exist." unless every id names a product.
    static void requireProducts(const QList<qint64> &ids, const char *label);
    // Inside a transaction: the wanted set replaces the stored one, row by row.
    static void syncLinks(const QString &table, const QString &column, qint64 offerId, const QList<qint64> &wanted);
    static void replaceTiers(qint64 offerId, const QList<OfferTierForm> &tiers);
    void reloadQuietly();

    PageSession &m_session;
};
