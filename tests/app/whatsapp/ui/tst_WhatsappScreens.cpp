/*
 * Runs one data-driven test over language and state. Each row starts a fixture with a matching
 * bridge behaviour, adds log rows, opens the page, steers it into the state and checks the tags,
 * buttons and banner. Expected texts go through t(), so the same checks serve both languages. The
 * pictures are taken last, when the state has settled.
 */
#include "WhatsappPageFixture.h"

#include "support/WidgetTestCase.h"

#include <QtTest>

using namespace whatsappdata;
using namespace whatsappscreens;

// The page in each state of the service and the account, in both languages, rendered to
// <build>/screenshots and checked for what each state must show.
class tst_WhatsappScreens : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void initTestCase() { registerWhatsappPages(); }
    void rendersEachState_data();
    void rendersEachState();
};

void tst_WhatsappScreens::rendersEachState_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("state");
    // Two languages by four states give eight rows, named like "ar not-built".
    for (const char *locale : {"ar", "en"}) {
        for (const char *state : {"not-built", "stopped", "qr", "linked"})
            QTest::addRow("%s %s", locale, state) << QString(locale) << QString(state);
    }
}

void tst_WhatsappScreens::rendersEachState()
{
    QFETCH(QString, locale);
    QFETCH(QString, state);
    // "stopped" also starts from a linked account, because it checks what the card shows for one
    // that was linked before the service ended.
    PageFixture fixture(locale, state == "linked" || state == "stopped" ? "linked 1\n" : "");
    // Switched off before open(), so the page is created with the feature already missing.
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
        // A number is entered so that the button's disabled state must come from the build, not
        // from an empty field.
        page->form()->testNumber()->setValue("0100");
        QVERIFY(!page->form()->testButton()->isEnabled());
        // Opening the page must not have taken hold of the bridge when the feature is not built.
        QVERIFY(!fixture.host.state.holdsBridge());
    } else if (state == "stopped") {
        // Wait for the account to be ready first; shutting down earlier would not test the stop of
        // a working service.
        QTRY_VERIFY_WITH_TIMEOUT(store.isReady("shared"), 5000);
        store.shutdown();
        QTRY_COMPARE_WITH_TIMEOUT(store.statusOf("shared").state, QString("idle"), 5000);
        QCOMPARE(page->serviceTag()->text(), t("Service Stopped"));
        QCOMPARE(account->stateTag()->text(), t("Disconnected")); // linked before
        // A stopped but linked account offers both ways on: connect again, or unlink. The button
        // therefore reads "Connect", not "Link Device" as in the "qr" state.
        QVERIFY(account->linkButton()->isVisible());
        QCOMPARE(account->linkButton()->text(), t("Connect"));
        QVERIFY(account->unlinkButton()->isVisible());
    } else if (state == "qr") {
        QTRY_COMPARE_WITH_TIMEOUT(page->serviceTag()->text(), t("Service Running"), 5000);
        QCOMPARE(account->stateTag()->text(), t("Not Linked"));
        QVERIFY(account->linkButton()->isVisible());
        QCOMPARE(account->linkButton()->text(), t("Link Device"));
        QVERIFY(account->linkButton()->isEnabled());
        // The code is not there on opening: the click asks for it, and the image arrives later,
        // hence the wait. The link button then gives way to the disconnect button.
        account->linkButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(account->qrImage()->isVisible(), 5000);
        QCOMPARE(account->stateTag()->text(), t("Scan QR Code"));
        QVERIFY(!account->linkButton()->isVisible());
        QVERIFY(account->disconnectButton()->isVisible());
        QVERIFY(!page->banner()->isVisible());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(account->stateTag()->text(), t("Connected"), 5000);
        QVERIFY(account->findChild<QLabel *>() != nullptr);
        // The number has no accessor used here, so it is looked up by its text among the visible
        // labels.
        bool numberShown = false;
        for (QLabel *label : account->findChildren<QLabel *>())
            numberShown = numberShown || (label->isVisible() && label->text() == "+201001234567");
        QVERIFY(numberShown);
        QVERIFY(!account->linkButton()->isVisible());
        QVERIFY(account->disconnectButton()->isVisible());
        page->form()->testNumber()->setValue("01001234567");
        QVERIFY(page->form()->testButton()->isEnabled());
        page->form()->testButton()->click();
        // The toast marks the end of the send, so the last recorded request is read only after it.
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.screen.toasts->toasts().isEmpty(), 5000);
        // "Corner Shop" is the store name the fixture wrote to the settings, so this also proves
        // that the placeholder is filled from there.
        QCOMPARE(fixture.host.fake.requests().last().value("message").toString(),
                 t("whatsapp_test_message", {{"store", "Corner Shop"}}));
    }
    // For "ar" and "qr" this saves "whatsapp-ar-qr" and "whatsapp-ar-qr-full".
    shoot(fixture, page, locale + "-" + state);
}

QTEST_MAIN(tst_WhatsappScreens)
#include "tst_WhatsappScreens.moc"
