/*
 * Puts a signed-in shop on screen for the WhatsApp page tests. Building a PageFixture seeds the
 * user and the shop settings and logs in; open() then routes to the page and hands back its
 * widget. addLogRows writes straight to the database and shoot photographs a page that open() has
 * returned, so both need a living fixture.
 */
#pragma once

#include "../WhatsappFixture.h"

#include "support/ScreenFixture.h"
#include "support/Screenshots.h"

#include "app/pos/AfterSaleSequence.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormSwitch.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/whatsapp/WhatsappLogStore.h"
#include "app/whatsapp/ui/WhatsappAccountCard.h"
#include "app/whatsapp/ui/WhatsappDeliveryLog.h"
#include "app/whatsapp/ui/WhatsappPage.h"
#include "app/whatsapp/ui/WhatsappRoutes.h"
#include "app/whatsapp/ui/WhatsappSettingsForm.h"
#include "app/whatsapp/ui/WhatsappTagLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

namespace whatsappscreens {

using namespace whatsappdata;

// The host over the fake bridge, then a signed-in shop on screen.
struct PageFixture
{
    // With no permissions given, the user gets a null role and true as the third argument;
    // otherwise a "clerk" role holding just those permissions, and false.
    PageFixture(const QString &locale, const QString &behaviour, const QStringList &permissions = {})
        : host(behaviour), screen(locale)
    {
        QVariant role;
        if (!permissions.isEmpty())
            role = ScreenFixture::addRole("clerk", permissions);
        ScreenFixture::addUser("owner", "secret1", permissions.isEmpty(), role, "Sara Ahmed");
        QueryBuilder::table("settings").upsert({{"key", "onboarded"}, {"value", "true"}}, {"key"});
        QueryBuilder::table("settings").upsert({{"key", "store_name"}, {"value", "Corner Shop"}}, {"key"});
        // The two rows above went straight into the table, so the session's settings are loaded
        // after them.
        screen.session->settings().load(true);
        screen.show();
        screen.session->auth().login("owner", "secret1");
        screen.session->branches().loadForUser();
    }

    // Returns null when the layout or the page inside it is not found, so callers check the
    // pointer before using it.
    WhatsappPage *open()
    {
        screen.session->router().push("whatsapp.index");
        QApplication::processEvents();
        auto *frame = screen.page<DashboardLayout>();
        return frame ? frame->findChild<WhatsappPage *>() : nullptr;
    }

    // Members are built in this order and destroyed in reverse: the host is there before the
    // screen and outlives it.
    WhatsappHost host;
    ScreenFixture screen;
};

// One row for each of three statuses: sent, failed with its error text, and pending. The pending
// one has no sale and no contact.
inline void addLogRows()
{
    const qint64 sara = addCustomer("Sara Ali", "01001234567");
    const qint64 omar = addCustomer("", "01112223334", "Omar Trading");
    const qint64 one = addSale(41, sara, 150);
    const qint64 two = addSale(42, omar, 87.5);
    QueryBuilder::table("whatsapp_messages")
        .insert({{"profile", "shared"}, {"sale_id", one}, {"contact_id", sara}, {"phone", "201001234567"}, {"status", "sent"},
                 {"attempts", 1}, {"sent_at", "2026-12-10 14:31:05"}, {"created_at", "2026-12-10 14:31:00"}});
    QueryBuilder::table("whatsapp_messages")
        .insert({{"profile", "shared"}, {"sale_id", two}, {"contact_id", omar}, {"phone", "01112223334"}, {"status", "failed"},
                 {"error", "This number is not registered on WhatsApp"}, {"attempts", 2}, {"created_at", "2026-12-11 09:12:00"}});
    QueryBuilder::table("whatsapp_messages")
        .insert({{"profile", "shared"}, {"phone", "01000000000"}, {"status", "pending"}, {"attempts", 1}, {"created_at", "2026-12-12 10:00:00"}});
}

// A failed check in here returns from this helper only; the calling test carries on after it.
inline void shoot(PageFixture &fixture, WhatsappPage *page, const QString &name)
{
    QTest::qWait(60);
    QVERIFY(Screenshots::save(fixture.screen.view->grab().toImage(), "whatsapp-" + name));
    // Growing the page to its size hint lets the second picture show the content that the first
    // one, taken of the view, may cut off.
    page->resize(page->width(), page->sizeHint().height());
    QVERIFY(Screenshots::save(page->grab().toImage(), "whatsapp-" + name + "-full"));
}

} // namespace whatsappscreens
