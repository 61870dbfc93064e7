/*
 * Collects from the page session what checkout needs: branch, cashier, permissions, marketers,
 * shift store, rounding and location. The result is only partly a copy: the shift pointer and the
 * rounding function still refer to the session's stores, so the session must outlive the context.
 */
#include "app/pos/CheckoutContext.h"

#include "app/contacts/LocationTracker.h"
#include "app/data/QueryBuilder.h"
#include "app/operations/ShiftStore.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

CheckoutContext CheckoutContext::fromSession(PageSession &session)
{
    CheckoutContext context;
    context.branchId = session.branches().currentBranchId();
    // With nobody signed in, both cashier fields stay invalid variants.
    if (const std::optional<qint64> userId = session.auth().userId()) {
        context.cashierId = *userId;
        context.cashierName = session.auth().user().value(QStringLiteral("name")).toVariant();
    }
    const SettingStore &settings = session.settings();
    context.allowEditInvoiceDate = settings.allowEditInvoiceDate();
    context.allowRepresentatives = settings.allowRepresentatives();
    context.allowPartners = settings.allowPartners();
    // The contacts are queried only when marketers are allowed; otherwise the list stays empty,
    // which looks the same as having no marketers.
    if (settings.allowMarketers())
        context.marketers = QueryBuilder::table(QStringLiteral("contacts")).where(QStringLiteral("type"), QStringLiteral("marketer")).get();
    context.shift = &session.store<ShiftStore>();
    context.round = [&settings](double value) { return settings.round(value); };
    context.location = session.store<LocationTracker>().currentDocumentLocation();
    return context;
}
