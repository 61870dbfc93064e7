/*
 * Sets up the host side that the WhatsApp tests run against, and writes shop rows for them. A
 * request enters at the page-side bridge, passes the dispatcher to the installed bridge commands
 * and ends at the fake program, while events travel back through the shared event object. The data
 * helpers go straight to the tables through the query builder.
 */
#pragma once

#include "app/data/QueryBuilder.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/whatsapp/WhatsappFeature.h"
#include "app/whatsapp/WhatsappStore.h"
#include "host/BridgeState.h"
#include "host/HostBridge.h"
#include "host/dispatch/CommandDispatcher.h"
#include "host/dispatch/HostEvents.h"
#include "host/whatsapp/BridgeCommands.h"

#include "support/FakeBridge.h"

#include <memory>

// The host's bridge commands over the fake bridge program, behind the page-side bridge, with
// the feature built in. Declared before the page session, so it outlives the store.
class WhatsappHost
{
public:
    explicit WhatsappHost(const QString &behaviour = {}, bool installed = true) : fake(behaviour, installed)
    {
        WhatsappFeature::setBuilt(true);
        const BridgePaths paths = fake.paths();
        // The lambda holds its own copy of the paths, so it does not refer back into the fake.
        BridgeCommands::install(dispatcher, events, [paths] { return paths; });
    }
    ~WhatsappHost()
    {
        // The flag is set for the whole process, not for this object, so it is cleared before the
        // next test.
        WhatsappFeature::setBuilt(false);
        state.stop();
    }

    // Order matters: the dispatcher takes the state, and the bridge takes the dispatcher and
    // events, so each follows what it is built from.
    FakeBridge fake;
    BridgeState state;
    HostEvents events;
    CommandDispatcher dispatcher{state};
    HostBridge bridge{dispatcher, events};
};

// Shop data for invoice messages.
namespace whatsappdata {

inline void setSetting(PageSession &session, const QString &key, const QString &value)
{
    QueryBuilder::table("settings").upsert({{"key", key}, {"value", value}}, {"key"});
    // The row was written past the settings store, so the store is loaded again to see it.
    session.settings().load(true);
}

inline qint64 addCustomer(const QString &name, const QVariant &mobile, const QString &business = {})
{
    return QueryBuilder::table("contacts")
        .insert({{"type", "customer"}, {"name", name}, {"mobile", mobile}, {"business_name", business}})
        .lastInsertId;
}

inline qint64 addSale(qint64 invoiceNumber, const QVariant &customerId, double total, const QString &date = "2026-12-10 14:30:00")
{
    return QueryBuilder::table("sales")
        .insert({{"invoice_number", invoiceNumber}, {"customer_id", customerId}, {"grand_total", total},
                 {"subtotal", total}, {"paid_amount", total}, {"payment_method", "cash"}, {"invoice_date", date}})
        .lastInsertId;
}

inline SqlRows messages()
{
    return QueryBuilder::table("whatsapp_messages").orderByAsc("id").get();
}

} // namespace whatsappdata
