#include "app/offers/ui/OfferProductLookup.h"

OfferProductLookup OfferProductLookup::catalogue()
{
    // Wired to the catalogue's look-ups once they exist.
    return {[](const QString &) { return SqlRows(); }, [](qint64) { return std::optional<SqlRow>(); }};
}
