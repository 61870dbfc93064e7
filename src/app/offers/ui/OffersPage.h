#pragma once

#include "app/offers/ui/OfferProductLookup.h"
#include "app/shell/ui/ListPage.h"

class AssignProductsDialog;
class OfferDetailsDialog;
class OfferFormDialog;
class OfferStore;

// The offers list (route offers.index): filters by state, kind and period; the kind as a
// coloured tag, the value, the period, the product count and the Status; row actions to
// show, edit, assign products and delete, each under its offers.* right.
class OffersPage : public ListPage
{
    Q_OBJECT

public:
    explicit OffersPage(OfferStore &store, OfferProductLookup products = OfferProductLookup::catalogue(),
                        QWidget *parent = nullptr);

    OfferFormDialog *openOfferForm(const std::optional<SqlRow> &record = std::nullopt);
    OfferDetailsDialog *openDetails(const SqlRow &record);
    AssignProductsDialog *openAssign(const SqlRow &record);
    void deleteOffer(const SqlRow &record);

private:
    void buildFilters();

    OfferStore &m_offers;
    OfferProductLookup m_products;
};
