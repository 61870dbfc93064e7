/*
 * Exercises the contact form, the contact details and the commission drawer as bare widgets,
 * without the router or a page around them. LedgerFixture supplies the session and database; the
 * form takes its contact type from the session's ContactStore, so the type has to be set on the
 * store before the form is built. The tests call the widgets' own methods, read back fields,
 * signals and stored rows, and save pictures of some states under "renders" beside the test
 * program.
 */
#include "app/payments/LedgerFixture.h"

#include "app/contacts/ContactStore.h"
#include "app/contacts/ui/ContactDetails.h"
#include "app/contacts/ui/ContactForm.h"
#include "app/contacts/ui/PayCommissionDrawer.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/Drawer.h"
#include "app/shell/ui/FormField.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/ToastService.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Saves a picture of the widget, at its size hint when no valid size is given. A QVERIFY that
// fails in here marks the test as failed but returns from this helper only, so the caller goes on.
void savePicture(QWidget &widget, const QString &name, QSize size = {})
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/renders");
    QDir().mkpath(dir);
    widget.resize(size.isValid() ? size : widget.sizeHint());
    widget.show();
    QCoreApplication::processEvents();
    // processEvents leaves out objects waiting on deleteLater, so they are deleted explicitly;
    // otherwise widgets already replaced could still show in the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Sets the texts and the direction together: the locale goes to the translator, while mirroring
// the widgets for Arabic is up to the application's layout direction.
void useLanguage(const QString &locale)
{
    Translator::instance().setLocale(locale);
    QGuiApplication::setLayoutDirection(locale == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
}

} // namespace

class TestContactScreens : public QObject
{
    Q_OBJECT

private slots:
    void languages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }

    void contactForm_data() { languages_data(); }
    void contactForm()
    {
        QFETCH(QString, locale);
        LedgerFixture fx;
        useLanguage(locale); // after the session, which sets the device's language
        ToastService toasts;
        // The current service is a pointer to this local object, which is why it is set back to
        // null before the test ends.
        ToastService::setCurrent(&toasts);
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("customer");
        // This contact takes number 1 and the mobile that the form then tries to reuse.
        store.createOrUpdate({{"name", "Existing"}, {"mobile", "0100000001"}});

        ContactForm form(*fx.session);
        QVERIFY(form.field("business_name"));
        QVERIFY(!form.field("commission_type"));
        QVERIFY(!form.field("is_wholesale")); // the wholesale setting is off
        form.field("mobile")->setValue("0100000001");
        form.checkUnique("mobile");
        // Two separate reasons to refuse: the name is still empty, and the mobile belongs to the
        // contact stored above.
        QVERIFY(!form.validate());
        QVERIFY(form.field("name")->isInvalid());
        QVERIFY(form.field("mobile")->isInvalid());
        savePicture(form, "contact-form-" + locale, QSize(820, 720));

        form.field("name")->setValue("Nour");
        form.field("mobile")->setValue("+201234567890");
        form.checkUnique("mobile");
        QSignalSpy saved(&form, &ContactForm::saved);
        form.submit();
        QCOMPARE(saved.count(), 1);
        // The signal carries the new contact's id. Its number is 2, following the existing
        // customer's 1.
        const SqlRow created = *store.find(saved.first().first());
        QCOMPARE(created.toInt("contact_number"), 2);

        ContactDetails details(*fx.session, created);
        QVERIFY(details.rowCount() > 10);
        savePicture(details, "contact-details-" + locale, QSize(820, 640));
        ToastService::setCurrent(nullptr);
    }

    // The same form built for a marketer: the customer's business name and credit limit are
    // absent, and the commission type starts as a fixed amount.
    void marketerFormShowsCommission()
    {
        LedgerFixture fx;
        useLanguage("en");
        ContactStore &store = fx.session->store<ContactStore>();
        store.setContactType("marketer");
        ContactForm form(*fx.session);
        QVERIFY(!form.field("business_name"));
        QVERIFY(!form.field("credit_limit"));
        QCOMPARE(form.field("commission_type")->value().toString(), QStringLiteral("amount"));
    }

    void payDrawer_data() { languages_data(); }
    void payDrawer()
    {
        QFETCH(QString, locale);
        LedgerFixture fx;
        useLanguage(locale); // after the session, which sets the device's language
        ToastService toasts;
        ToastService::setCurrent(&toasts);
        const qint64 marketer = QueryBuilder::table("contacts")
                                    .insert({{"type", "marketer"}, {"name", "Samir"}, {"contact_number", 1}})
                                    .lastInsertId;
        // Three sales with commissions of 5, 6 and 7, so 18 is owed to the marketer.
        for (int i = 0; i < 3; ++i)
            QueryBuilder::table("sales").insert({{"invoice_number", i + 1}, {"marketer_id", marketer},
                                                 {"marketer_commission", 5 + i}, {"invoice_date", QString("2026-03-0%1").arg(i + 1)}});
        QWidget window;
        window.resize(1100, 700);
        window.show();
        PayCommissionDrawer drawer(*fx.session, CommissionPayForm::Mode::Marketer,
                                   QueryBuilder::table("contacts").findById(marketer).first(), &window);
        QSignalSpy paid(&drawer, &PayCommissionDrawer::paid);
        drawer.open();
        QCOMPARE(drawer.figures().unpaid, 18.0);
        QCOMPARE(drawer.amountField()->value().toDouble(), 18.0);
        // Setting the text from code does not count as typing in Qt, so the edited signal is sent
        // by hand. The 25 is above the 18 owed and is brought back to 18.
        drawer.amountField()->lineEdit()->setText("25");
        emit drawer.amountField()->edited();
        QCOMPARE(drawer.amountField()->value().toDouble(), 18.0);
        drawer.amountField()->setValue(0);
        // A payment of zero is refused and the field marked. The single paid signal counted at the
        // end also shows that nothing was paid here.
        drawer.pay();
        QVERIFY(drawer.amountField()->isInvalid());
        drawer.amountField()->setValue(12);
        // Gives the drawer time to finish sliding in, so that the picture shows it at rest.
        QTest::qWait(400);
        savePicture(window, "pay-commission-" + locale, window.size());
        drawer.pay();
        QCOMPARE(paid.count(), 1);
        // 18 owed less the 12 paid leaves 6, read from the database and not from the drawer.
        QCOMPARE(commission::marketerCommissionTotals(marketer).balance, 6.0);
        ToastService::setCurrent(nullptr);
    }

    // One drawer per click: each goes, with its panel, once it has slid away.
    void payDrawersDoNotPileUp()
    {
        LedgerFixture fx;
        ToastService toasts;
        ToastService::setCurrent(&toasts);
        const qint64 marketer = QueryBuilder::table("contacts")
                                    .insert({{"type", "marketer"}, {"name", "Samir"}, {"contact_number", 1}})
                                    .lastInsertId;
        QWidget window;
        window.resize(1100, 700);
        window.show();
        for (int i = 0; i < 3; ++i) {
            // Made on the heap because deleteWhenClosed lets the drawer delete itself; a drawer on
            // the stack would be destroyed twice.
            auto *drawer = new PayCommissionDrawer(*fx.session, CommissionPayForm::Mode::Marketer,
                                                   QueryBuilder::table("contacts").findById(marketer).first(), &window);
            drawer->deleteWhenClosed();
            drawer->open();
            QTest::qWait(50);
            drawer->drawer()->close();
            // The window stays alive throughout, so the list of children empties only when the
            // drawer is really deleted, not just hidden. By then its sliding panel has to be gone
            // too, which the next check does not wait for.
            QTRY_VERIFY(window.findChildren<PayCommissionDrawer *>().isEmpty());
            QCOMPARE(window.findChildren<Drawer *>().size(), 0);
        }
        ToastService::setCurrent(nullptr);
    }
};

QTEST_MAIN(TestContactScreens)
#include "tst_ContactScreens.moc"
