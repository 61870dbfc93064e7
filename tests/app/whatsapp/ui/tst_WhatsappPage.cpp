/*
 * Drives the WhatsApp page through its widgets and the after-sale step, then checks the visible
 * labels, the stored settings and the message rows. Each case builds its own PageFixture and opens
 * the page if it needs one. Work that finishes later is awaited with the QTRY macros, which keep
 * the event loop running while they poll.
 */
#include "WhatsappPageFixture.h"

#include "support/WidgetTestCase.h"

#include <QtTest>

using namespace whatsappdata;
using namespace whatsappscreens;

class tst_WhatsappPage : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // Runs once before the first case, so the pages are registered by the time a fixture routes to
    // one.
    void initTestCase() { registerWhatsappPages(); }
    void qrStateWithoutImageShowsTheAccountText();
    void saveWritesTheFourSettings();
    void browserPathThatNamesNoProgramIsFlagged();
    void rightsGateTheButtons();
    void afterSaleStepSendsWithoutThrowing();
};

void tst_WhatsappPage::qrStateWithoutImageShowsTheAccountText()
{
    PageFixture fixture("en", "");
    WhatsappPage *page = fixture.open();
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->store().bridgeRunning(), 5000);
    // The event is injected by hand, which gives a "qr" state whose image is null. The page then
    // has to fall back to text.
    fixture.host.events.emitEvent(HostEvents::WhatsappMessage,
                                  QStringLiteral(R"({"type":"event","profile":"shared","event":"state","data":{"state":"qr","linked":false,"qr":null}})"));
    QCOMPARE(page->store().statusOf("shared").state, QString("qr"));
    QVERIFY(!page->account()->qrImage()->isVisible());
    // The label is found by its text among all the card's labels, and must also be visible: a
    // hidden one with the right words does not count.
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
    // The blanks around both texts must be gone after saving, while the {customer} placeholder
    // stays as typed.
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
    // The warning follows the field as it is edited; nothing is saved in this case.
    form->browserPath()->setValue("/no/such/chrome");
    QVERIFY(form->browserWarning()->isVisible());
    form->browserPath()->setValue(fixture.host.fake.paths().nodePath()); // an existing program
    QVERIFY(!form->browserWarning()->isVisible());
}

void tst_WhatsappPage::rightsGateTheButtons()
{
    // This user may see the log but do nothing else, so the three rows load while the save, link,
    // test and resend controls stay disabled.
    PageFixture fixture("en", "", {"whatsapp.list"});
    addLogRows();
    WhatsappPage *page = fixture.open();
    QVERIFY(page);
    QTRY_COMPARE(page->log()->table()->model()->rowCount(), 3);
    QVERIFY(!page->form()->saveButton()->isEnabled());
    QVERIFY(!page->account()->linkButton()->isEnabled());
    // With a number filled in, an empty field cannot be the reason the test button is disabled.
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
    // A null mobile leaves nothing to send to, so this sale must not create a message row.
    const qint64 withoutMobile = addSale(1, addCustomer("Sara", QVariant()), 10);
    const qint64 withMobile = addSale(2, addCustomer("Omar", "0100"), 10);
    AfterSaleSequence::startInvoiceMessage(withoutMobile);
    QCOMPARE(messages().size(), 0);
    AfterSaleSequence::startInvoiceMessage(withMobile);
    // The condition keeps first() from being called on an empty list while polling: until exactly
    // one row exists, the compared text is empty.
    QTRY_COMPARE_WITH_TIMEOUT(messages().size() == 1 ? messages().first().value("status").toString() : QString(), QString("failed"), 5000);
    // Automatic sending switched off: nothing more is sent.
    setSetting(*fixture.screen.session, "whatsapp_auto_send", "false");
    AfterSaleSequence::startInvoiceMessage(withMobile);
    // That nothing happens cannot be polled for, so an unwanted send gets 100 ms to show up before
    // the rows are counted.
    QTest::qWait(100);
    QCOMPARE(messages().size(), 1);
}

QTEST_MAIN(tst_WhatsappPage)
#include "tst_WhatsappPage.moc"
