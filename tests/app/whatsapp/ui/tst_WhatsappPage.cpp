#include "../WhatsappFixture.h"

#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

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
#include "app/whatsapp/ui/WhatsappPages.h"
#include "app/whatsapp/ui/WhatsappSettingsForm.h"
#include "app/whatsapp/ui/WhatsappTagLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace whatsappdata;

namespace {

// The host over the fake bridge, then a signed-in shop on screen.
struct PageFixture
{
    PageFixture(const QString &locale, const QString &behaviour, const QStringList &permissions = {})
        : host(behaviour), screen(locale)
    {
        QVariant role;
        if (!permissions.isEmpty())
            role = ScreenFixture::addRole("clerk", permissions);
        ScreenFixture::addUser("owner", "secret1", permissions.isEmpty(), role, "Sara Ahmed");
        QueryBuilder::table("settings").upsert({{"key", "onboarded"}, {"value", "true"}}, {"key"});
        QueryBuilder::table("settings").upsert({{"key", "store_name"}, {"value", "Corner Shop"}}, {"key"});
        screen.session->settings().load(true);
        screen.show();
        screen.session->auth().login("owner", "secret1");
        screen.session->branches().loadForUser();
    }

    WhatsappPage *open()
    {
        screen.session->router().push("whatsapp.index");
        QApplication::processEvents();
        auto *frame = screen.page<DashboardLayout>();
        return frame ? frame->findChild<WhatsappPage *>() : nullptr;
    }

    WhatsappHost host;
    ScreenFixture screen;
};

void addLogRows()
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

void shoot(PageFixture &fixture, WhatsappPage *page, const QString &name)
{
    QTest::qWait(60);
    QVERIFY(Screenshots::save(fixture.screen.view->grab().toImage(), "whatsapp-" + name));
    page->resize(page->width(), page->sizeHint().height());
    QVERIFY(Screenshots::save(page->grab().toImage(), "whatsapp-" + name + "-full"));
}

} // namespace

class tst_WhatsappPage : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void initTestCase() { registerWhatsappPages(); }
    void rendersEachState_data();
    void rendersEachState();
    void qrStateWithoutImageShowsTheAccountText();
    void saveWritesTheFourSettings();
    void browserPathThatNamesNoProgramIsFlagged();
    void rightsGateTheButtons();
    void afterSaleStepSendsWithoutThrowing();
};

void tst_WhatsappPage::rendersEachState_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("state");
    for (const char *locale : {"ar", "en"}) {
        for (const char *state : {"not-built", "stopped", "qr", "linked"})
            QTest::addRow("%s %s", locale, state) << QString(locale) << QString(state);
    }
}

void tst_WhatsappPage::rendersEachState()
{
    QFETCH(QString, locale);
    QFETCH(QString, state);
    PageFixture fixture(locale, state == "linked" || state == "stopped" ? "linked 1\n" : "");
    if (state == "not-built")
        WhatsappFeature::setBuilt(false);
    addLogRows();
    WhatsappPage *page = fixture.open();
    QVERIFY(page);
    WhatsappStore &store = page->store();
    WhatsappAccountCard *account = page->account();
    QTRY_COMPARE(page->log()->table()->model()->rowCount(), 3);

    if (state == "not-built") {
        QCOMPARE(page->serviceTag()->text(), t("Unsupported"));
        QVERIFY(page->banner()->isVisible());
        QCOMPARE(page->banner()->text(), t("WhatsApp invoices are not included in this build"));
        QVERIFY(!account->linkButton()->isEnabled());
        page->form()->testNumber()->setValue("0100");
        QVERIFY(!page->form()->testButton()->isEnabled());
        QVERIFY(!fixture.host.state.holdsBridge());
    } else if (state == "stopped") {
        QTRY_VERIFY_WITH_TIMEOUT(store.isReady("shared"), 5000);
        store.shutdown();
        QTRY_COMPARE_WITH_TIMEOUT(store.statusOf("shared").state, QString("idle"), 5000);
        QCOMPARE(page->serviceTag()->text(), t("Service Stopped"));
        QCOMPARE(account->stateTag()->text(), t("Disconnected")); // linked before
        QVERIFY(account->linkButton()->isVisible());
        QCOMPARE(account->linkButton()->text(), t("Connect"));
        QVERIFY(account->unlinkButton()->isVisible());
    } else if (state == "qr") {
        QTRY_COMPARE_WITH_TIMEOUT(page->serviceTag()->text(), t("Service Running"), 5000);
        QCOMPARE(account->stateTag()->text(), t("Not Linked"));
        QVERIFY(account->linkButton()->isVisible());
        QCOMPARE(account->linkButton()->text(), t("Link Device"));
        QVERIFY(account->linkButton()->isEnabled());
        account->linkButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(account->qrImage()->isVisible(), 5000);
        QCOMPARE(account->stateTag()->text(), t("Scan QR Code"));
        QVERIFY(!account->linkButton()->isVisible());
        QVERIFY(account->disconnectButton()->isVisible());
        QVERIFY(!page->banner()->isVisible());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(account->stateTag()->text(), t("Connected"), 5000);
        QVERIFY(account->findChild<QLabel *>() != nullptr);
        bool numberShown = false;
        for (QLabel *label : account->findChildren<QLabel *>())
            numberShown = numberShown || (label->isVisible() && label->text() == "+201001234567");
        QVERIFY(numberShown);
        QVERIFY(!account->linkButton()->isVisible());
        QVERIFY(account->disconnectButton()->isVisible());
        page->form()->testNumber()->setValue("01001234567");
        QVERIFY(page->form()->testButton()->isEnabled());
        page->form()->testButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.screen.toasts->toasts().isEmpty(), 5000);
        QCOMPARE(fixture.host.fake.requests().last().value("message").toString(),
                 t("whatsapp_test_message", {{"store", "Corner Shop"}}));
    }
    shoot(fixture, page, locale + "-" + state);
}

void tst_WhatsappPage::qrStateWithoutImageShowsTheAccountText()
{
    PageFixture fixture("en", "");
    WhatsappPage *page = fixture.open();
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->store().bridgeRunning(), 5000);
    fixture.host.events.emitEvent(HostEvents::WhatsappMessage,
                                  QStringLiteral(R"({"type":"event","profile":"shared","event":"state","data":{"state":"qr","linked":false,"qr":null}})"));
    QCOMPARE(page->store().statusOf("shared").state, QString("qr"));
    QVERIFY(!page->account()->qrImage()->isVisible());
    bool emptyShown = false;
    for (QLabel *label : page->account()->findChildren<QLabel *>())
        emptyShown = emptyShown || (label->isVisible() && label->text() == "No WhatsApp account is linked yet.");
    QVERIFY(emptyShown);
}

void tst_WhatsappPage::saveWritesTheFourSettings()
{
    PageFixture fixture("en", "");
    setSetting(*fixture.screen.session, "whatsapp_country_code", "966");
    WhatsappPage *page = fixture.open();
    QVERIFY(page);
    WhatsappSettingsForm *form = page->form();
    QCOMPARE(form->countryCode()->value().toString(), QString("20"));
    form->autoSend()->setValue(0);
    form->message()->setValue("  Hello {customer}  ");
    form->browserPath()->setValue("  /opt/chrome  ");
    form->saveButton()->click();
    SettingStore &settings = fixture.screen.session->settings();
    QCOMPARE(settings.whatsappCountryCode(), QString("20"));
    QCOMPARE(settings.whatsappAutoSend(), false);
    QCOMPARE(settings.whatsappMessage(), QString("Hello {customer}"));
    QCOMPARE(settings.whatsappBrowserPath(), QString("/opt/chrome"));
    QVERIFY(!fixture.screen.toasts->toasts().isEmpty());
}

void tst_WhatsappPage::browserPathThatNamesNoProgramIsFlagged()
{
    PageFixture fixture("en", "");
    WhatsappPage *page = fixture.open();
    QVERIFY(page);
    WhatsappSettingsForm *form = page->form();
    QVERIFY(!form->browserWarning()->isVisible());
    form->browserPath()->setValue("/no/such/chrome");
    QVERIFY(form->browserWarning()->isVisible());
    form->browserPath()->setValue(fixture.host.fake.paths().nodePath()); // an existing program
    QVERIFY(!form->browserWarning()->isVisible());
}

void tst_WhatsappPage::rightsGateTheButtons()
{
    PageFixture fixture("en", "", {"whatsapp.list"});
    addLogRows();
    WhatsappPage *page = fixture.open();
    QVERIFY(page);
    QTRY_COMPARE(page->log()->table()->model()->rowCount(), 3);
    QVERIFY(!page->form()->saveButton()->isEnabled());
    QVERIFY(!page->account()->linkButton()->isEnabled());
    page->form()->testNumber()->setValue("0100");
    QVERIFY(!page->form()->testButton()->isEnabled());
    for (const RowAction &action : page->log()->table()->rowActions()) {
        if (action.id == "resend")
            QVERIFY(!action.enabled(page->store().log().data().first()));
    }
}

void tst_WhatsappPage::afterSaleStepSendsWithoutThrowing()
{
    PageFixture fixture("en", "");
    const qint64 withoutMobile = addSale(1, addCustomer("Sara", QVariant()), 10);
    const qint64 withMobile = addSale(2, addCustomer("Omar", "0100"), 10);
    AfterSaleSequence::startInvoiceMessage(withoutMobile);
    QCOMPARE(messages().size(), 0);
    AfterSaleSequence::startInvoiceMessage(withMobile);
    QTRY_COMPARE_WITH_TIMEOUT(messages().size() == 1 ? messages().first().value("status").toString() : QString(), QString("failed"), 5000);
    // Automatic sending switched off: nothing more is sent.
    setSetting(*fixture.screen.session, "whatsapp_auto_send", "false");
    AfterSaleSequence::startInvoiceMessage(withMobile);
    QTest::qWait(100);
    QCOMPARE(messages().size(), 1);
}

QTEST_MAIN(tst_WhatsappPage)
#include "tst_WhatsappPage.moc"
