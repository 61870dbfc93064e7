/*
 * Exercises the small panel that finds a contact by mobile number or creates one, for customers,
 * delivery agents and marketers. Each test first builds a PanelScreen, which prepares the session,
 * language and toasts, and then a panel on that session. The panel reports its result through the
 * chosen signal, whose arguments are the contact's row and a flag; a QSignalSpy records both.
 * Typing can pick an existing contact straight away, while save() looks one up, creates one or
 * refuses with a toast. Row counts in the contacts table tell a lookup from a creation.
 */
#include "app/payments/LedgerFixture.h"

#include "app/contacts/ui/ContactsRoutes.h"
#include "app/contacts/ui/QuickContactPanel.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/rules/ContactOptions.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/ToastWindow.h"
#include "app/shell/ui/theme/ThemeManager.h"
#include "app/shell/ToolStore.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Adds the application-wide interface state to the ledger fixture. It must exist before the panel
// is built and outlive it, so each test declares it first.
struct PanelScreen : LedgerFixture
{
    explicit PanelScreen(const QString &locale = QStringLiteral("en"))
    {
        Translator::instance().setLocale(locale);
        // The layout direction belongs to the whole application and not to the panel; the
        // destructor sets it back so that an Arabic test does not mirror the next one.
        QGuiApplication::setLayoutDirection(locale == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        ThemeManager::apply(session->tool().effectiveTheme(), session->tool().effectiveColorName(), session->tool().mode());
        ToastService::setCurrent(&toasts);
    }
    ~PanelScreen()
    {
        // The service is a member and dies with this object, so the global pointer is cleared
        // first. The destructor's body runs before the members are destroyed.
        ToastService::setCurrent(nullptr);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // Counts straight from the table and regardless of is_active, so a wrongly created contact
    // cannot hide behind a filter.
    static qint64 contactsOf(const QString &type)
    {
        return QueryBuilder::table("contacts").where("type", type).count();
    }
    ToastService toasts;
};

// Inserts the row directly, without the panel's own checks, so a test can set up inactive contacts
// or mobiles in any notation.
qint64 addContact(const QString &type, const QString &name, const QVariant &mobile, int active = 1)
{
    // Static, so the number goes on rising over all tests of the run: the first contact gets 71,
    // the next 72, and no two share one.
    static int number = 70;
    return QueryBuilder::table("contacts")
        .insert({{"type", type}, {"name", name}, {"mobile", mobile}, {"is_active", active}, {"contact_number", ++number}})
        .lastInsertId;
}

// Sends real key presses to the inner line edit, so the panel reacts as it does to a user. The
// text is added to what the field already holds.
void typeInto(FormInput *field, const QString &text)
{
    QTest::keyClicks(field->lineEdit(), text);
}

} // namespace

class TestQuickContactPanel : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // The pickers' rows come from the installed contact searches.
    void registrationInstallsThePickerRows()
    {
        // Removes any installed search first; otherwise the last check could pass without the
        // registration having done anything.
        ContactOptions::install(nullptr);
        registerContactsPages();
        QVERIFY(ContactOptions::installed());
    }

    // An inactive customer is still picked by telephone, although pickers list active ones.
    void typingAKnownNumberPicksTheCustomer()
    {
        PanelScreen fx;
        const qint64 id = addContact("customer", "Huda", "(050) 123-4567", 0);
        QuickContactPanel panel(*fx.session, "customer");
        QSignalSpy chosen(&panel, &QuickContactPanel::chosen);
        panel.show();
        // Only digits count in the comparison. "050.123" gives 050123, which is not yet the whole
        // number; with ".4567" it becomes 0501234567, the same digits as in the stored "(050)
        // 123-4567".
        typeInto(panel.mobileField(), "050.123");
        QCOMPARE(chosen.count(), 0);
        typeInto(panel.mobileField(), ".4567");
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().at(0).value<SqlRow>().toInt("id"), id);
        QCOMPARE(chosen.first().at(1).toBool(), true);
        QVERIFY(!panel.isVisible());
    }

    // Typing and saving search in different places: typing looks only at the contacts handed in by
    // setLoadedContacts(), while save() also asks the database.
    void deliveryAgentsMatchOnlyTheLoadedMobiles()
    {
        PanelScreen fx;
        const qint64 loaded = addContact("delivery", "Rider", "0559");
        const qint64 notLoaded = addContact("delivery", "Other rider", "0558");
        QuickContactPanel panel(*fx.session, "delivery");
        // The callback returns only the contact with 0559, so the other agent exists in the
        // database but not in the loaded list.
        panel.setLoadedContacts([] { return QueryBuilder::table("contacts").where("mobile", "0559").get(); });
        QSignalSpy chosen(&panel, &QuickContactPanel::chosen);
        panel.mobileTyped("0558");
        QCOMPARE(chosen.count(), 0); // not in the till's list: typing does not pick it
        // Blanks around the number are ignored, so this matches the loaded 0559. The flag is false
        // because the contact is already in the list.
        panel.mobileTyped(" 0559 ");
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.last().at(0).value<SqlRow>().toInt("id"), loaded);
        QCOMPARE(chosen.last().at(1).toBool(), false);

        QuickContactPanel second(*fx.session, "delivery");
        second.setLoadedContacts([] { return SqlRows(); });
        QSignalSpy picked(&second, &QuickContactPanel::chosen);
        second.mobileField()->setValue("0558");
        second.save(); // Save looks it up in the database and hands it over to be listed
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.first().at(0).value<SqlRow>().toInt("id"), notLoaded);
        QCOMPARE(picked.first().at(1).toBool(), true);
        // Still the two contacts inserted above: save() found the second agent and did not create
        // a duplicate.
        QCOMPARE(PanelScreen::contactsOf("delivery"), qint64(2));
    }

    // Two refusals that look different to the user: an empty panel does nothing silently, while an
    // unknown number without a name brings a warning that points to the name field.
    void saveWithAnUnknownMobileAndNoNameIsRefused()
    {
        PanelScreen fx;
        QuickContactPanel panel(*fx.session, "customer");
        QSignalSpy chosen(&panel, &QuickContactPanel::chosen);
        panel.show();
        panel.save(); // both empty: nothing at all
        QCOMPARE(fx.toasts.toasts().size(), 0);
        panel.mobileField()->setValue("0501112222");
        panel.save();
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(PanelScreen::contactsOf("customer"), qint64(0));
        QCOMPARE(fx.toasts.toasts().size(), 1);
        const ToastMessage &warning = fx.toasts.toasts().first()->message();
        QCOMPARE(warning.severity, ToastSeverity::Warn);
        QCOMPARE(warning.summary, QStringLiteral("Name"));
        QCOMPARE(warning.lifeMs, 2500);
        // The panel stays open, so the name can be added without typing the number again.
        QVERIFY(panel.isVisible());
    }

    void saveWithANameAndNoMobileCreates()
    {
        PanelScreen fx;
        QuickContactPanel panel(*fx.session, "customer");
        QSignalSpy chosen(&panel, &QuickContactPanel::chosen);
        panel.nameField()->setValue("Walk-in");
        panel.save();
        QCOMPARE(chosen.count(), 1);
        const SqlRow created = chosen.first().at(0).value<SqlRow>();
        QCOMPARE(created.text("name"), QStringLiteral("Walk-in"));
        // A missing mobile is stored as null and not as empty text.
        QVERIFY(created.isNull("mobile"));
        QCOMPARE(created.toInt("contact_number"), 1);
    }

    void marketerTermsDefaultToAFixedAmount()
    {
        PanelScreen fx;
        QuickContactPanel panel(*fx.session, "marketer");
        // Checked before any field is touched, so this is the panel's own default. The saved row
        // must then carry the same type.
        QCOMPARE(panel.commissionTypeField()->value().toString(), QStringLiteral("amount"));
        QSignalSpy chosen(&panel, &QuickContactPanel::chosen);
        panel.nameField()->setValue("Sam");
        panel.commissionValueField()->setValue(7.5);
        panel.save();
        const SqlRow created = chosen.first().at(0).value<SqlRow>();
        QCOMPARE(created.text("commission_type"), QStringLiteral("amount"));
        QCOMPARE(created.toDouble("commission_value"), 7.5);
    }

    // A percentage stops at 100 as it is typed and says " %" inside the field; an amount
    // does neither.
    void marketerPercentageStopsAtAHundred_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("percent") << "percent" << 100.0 << "%";
        QTest::newRow("amount") << "amount" << 150.0 << "";
    }

    void marketerPercentageStopsAtAHundred()
    {
        QFETCH(QString, type);
        QFETCH(double, value);
        QFETCH(QString, suffix);
        PanelScreen fx;
        QuickContactPanel panel(*fx.session, "marketer");
        // The type comes first, because the limit and the suffix of the value field depend on it.
        panel.commissionTypeField()->setValue(type);
        // Empties the field so that the typed 150 stands alone and is not added to a preset value.
        // The percent row then stops at 100, the amount row keeps 150.
        panel.commissionValueField()->setValue(QVariant());
        QTest::keyClicks(panel.commissionValueField()->lineEdit(), "150");
        QCOMPARE(panel.commissionValueField()->value().toDouble(), value);
        QCOMPARE(panel.commissionValueField()->suffix(), suffix);
        QCOMPARE(panel.commissionValueField()->title(), QStringLiteral("Commission Value"));
        QCOMPARE(panel.windowTitle(), QStringLiteral("Add Marketer"));
    }

    // A refused save keeps the panel and its values.
    void aCashierCannotCreateAMarketer()
    {
        PanelScreen fx;
        // The fixture starts with a user signed in, who has to leave before the cashier, holding
        // only the pos.use permission, can take over.
        fx.session->auth().logout();
        fx.signInCashier({"pos.use"});
        QuickContactPanel panel(*fx.session, "marketer");
        panel.show();
        panel.nameField()->setValue("Sam");
        panel.save();
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.nameField()->value().toString(), QStringLiteral("Sam"));
        QCOMPARE(fx.toasts.toasts().last()->message().severity, ToastSeverity::Error);
        QCOMPARE(PanelScreen::contactsOf("marketer"), qint64(0));
    }

    void rendered_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("type");
        QTest::newRow("ar customer") << "ar" << "customer";
        QTest::newRow("en customer") << "en" << "customer";
        QTest::newRow("ar marketer") << "ar" << "marketer";
        QTest::newRow("en marketer") << "en" << "marketer";
    }

    // Saves one picture for each row, named by type and locale, such as
    // "quick-contact-marketer-ar". The locale goes to the fixture, so the language is set before
    // the panel creates its texts.
    void rendered()
    {
        QFETCH(QString, locale);
        QFETCH(QString, type);
        PanelScreen fx(locale);
        QuickContactPanel panel(*fx.session, type);
        // Only marketers have commission fields; a percentage with a fraction brings both the
        // suffix and the decimals into the picture.
        if (type == "marketer") {
            panel.commissionTypeField()->setValue("percent");
            panel.commissionValueField()->setValue(12.5);
        }
        QVERIFY(Screenshots::save(Screenshots::grab(&panel), QStringLiteral("quick-contact-%1-%2").arg(type, locale)));
    }
};

QTEST_MAIN(TestQuickContactPanel)
#include "tst_QuickContactPanel.moc"
