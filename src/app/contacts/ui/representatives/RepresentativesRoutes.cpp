/*
 * Hands the router the page's factory under the name representatives.index; no page is built here.
 */
#include "app/contacts/ui/representatives/RepresentativesRoutes.h"

#include "app/contacts/ui/representatives/RepresentativesPage.h"
#include "app/shell/Router.h"

void registerRepresentativesPages()
{
    Router::registerPage(QStringLiteral("representatives.index"), {QStringLiteral("representatives.list")}, &RepresentativesPage::create);
}
