/*
 * Gathers from the page session what the return writer needs, so the writer works without the
 * session. The members are held by value except shift, which points at the session's own
 * ShiftStore; the context must therefore not outlive the session.
 */
#include "app/sales/SaleReturnContext.h"

#include "app/contacts/LocationTracker.h"
#include "app/operations/ShiftStore.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

#include <algorithm>

SaleReturnContext SaleReturnContext::fromSession(PageSession &session)
{
    SaleReturnContext context;
    context.branchId = session.branches().currentBranchId();
    // With no user id both cashier fields stay null, and the return is stored without a cashier.
    if (const std::optional<qint64> userId = session.auth().userId()) {
        context.cashierId = *userId;
        context.cashierName = session.auth().user().value(QStringLiteral("name")).toVariant();
    }
    const SettingStore &settings = session.settings();
    context.allowRepresentatives = settings.allowRepresentatives();
    // A setting of 0 or 1 gives 2, while 3 stays 3.
    context.digits = std::max(2, settings.roundingDigits());
    context.paymentMethods = PaymentMethods::enabled(settings);
    context.shift = &session.store<ShiftStore>();
    // As a sale does: the representative's fix, else the stored location, else nulls.
    const DocumentLocation location = session.store<LocationTracker>().currentDocumentLocation();
    context.latitude = location.latitude;
    context.longitude = location.longitude;
    context.locationAccuracy = location.accuracy;
    context.locationSource = location.source;
    return context;
}
