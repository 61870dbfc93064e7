/*
 * Hooks the till page and the price checker into the shell's router and dashboard layout.
 */
#include "app/pos/ui/PosRoutes.h"

#include "app/pos/ui/PriceCheckerDialog.h"
#include "app/pos/ui/TillPage.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/layout/DashboardLayout.h"

void registerPosPages()
{
    Router::registerPage(QStringLiteral("pos.modern"), {QStringLiteral("pos.use")}, &TillPage::create);
    DashboardLayout::setPriceCheckOpener([](PageSession &session, QWidget *layout) {
        // The setting is read at each call, so a change applies without registering again.
        if (session.settings().allowBarcodeScan())
            PriceCheckerDialog::openFor(session, layout);
    });
}
