#include "app/offers/ui/OffersRoutes.h"

#include "app/i18n/Translator.h"
#include "app/offers/OfferStore.h"
#include "app/offers/ui/OffersPage.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ui/layout/DashboardLayout.h"

namespace {

QWidget *createOffersPage(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t(QStringLiteral("Home")), t(QStringLiteral("Offers"))});
    frame->setContent(new OffersPage(session.store<OfferStore>(), OfferProductLookup::catalogue(), frame));
    return frame;
}

} // namespace

void registerOffersPages()
{
    Router::registerPage(QStringLiteral("offers.index"), {QStringLiteral("offers.list")}, &createOffersPage);
}
