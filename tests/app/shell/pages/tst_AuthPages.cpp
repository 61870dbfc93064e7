/*
 * Drives the sign-in, registration, password reset and profile pages as a user would: fill in
 * fields, submit, then check messages, the session, the route and the stored rows. Which page
 * opens first depends on the database, so the order of preparation and show matters: without an
 * administrator it is Register, with one it is Login. Other pages are reached by pushing a route
 * and processing events before the page is fetched. Recovery codes shown by a page are tried on a
 * separate AdminRecovery object, which proves that they match what was stored. The last tests
 * check field rules and avatar initials without a fixture.
 */
#include "support/ScreenFixture.h"

#include "app/shell/AdminRecovery.h"
#include "app/shell/ui/layout/Avatar.h"
#include "app/rules/FieldRules.h"
#include "app/shell/ui/pages/ForgotPassword.h"
#include "app/shell/ui/pages/Login.h"
#include "app/shell/ui/pages/Profile.h"
#include "app/shell/ui/pages/Register.h"
#include "app/shell/ui/pages/WelcomeBackArt.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormPassword.h"

#include "app/shell/ui/layout/AppLogo.h"
#include "app/shell/ui/pages/AuthLayout.h"
#include "support/WidgetTestCase.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

// Seventeen letters, one more than the longest password allowed.
const QString Seventeen = QStringLiteral("abcdefghijklmnopq");

// The message names the field by its own label ("Password", or "New Password" where the
// page asks for a new one).
QString tooLong(const QString &label = QStringLiteral("Password"))
{
    // The label is translated too, and in the current locale, so call this only after the fixture
    // has set the language.
    return t(QStringLiteral("validate.max.numeric"), {{"field", t(label)}, {"max", 16}});
}

// An administrator registered through the recovery path; returns the code.
QString registerAdmin(ScreenFixture &fixture, const QString &username = QStringLiteral("owner"))
{
    RegisterForm form;
    // The default gives the full name "Owner owner", which the reset test expects to read on the
    // page.
    form.name = QStringLiteral("Owner ") + username;
    form.username = username;
    form.password = QStringLiteral("secret1");
    // Shared by the calls and set to bcrypt's lowest cost, because many tests register an
    // administrator first.
    static const BcryptHasher quick(4);
    return AdminRecovery(fixture.session->auth(), quick).registerFirstAdmin(form);
}

} // namespace

class AuthPagesTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void wrongPasswordClearsOnlyThePassword()
    {
        ScreenFixture fixture(QStringLiteral("ar"));
        // An administrator has to exist before the window is shown, or the registration page would
        // open in place of the login page.
        ScreenFixture::addUser("owner", "secret1", true);
        fixture.show();
        auto *login = fixture.page<Login>();
        QVERIFY(login);
        login->identifierField()->setValue("owner");
        login->passwordField()->setValue("wrong12");
        login->rememberBox()->setChecked(true);
        login->submitButton()->click();
        QCOMPARE(login->identifierField()->value().toString(), QStringLiteral("owner"));
        QVERIFY(login->rememberBox()->isChecked());
        QCOMPARE(login->passwordField()->value().toString(), QString());
        // Asks about visibility relative to the page, so the answer does not depend on the state
        // of the window around it.
        QVERIFY(login->errorBox()->isVisibleTo(login));
        QCOMPARE(login->errorBox()->text(), t(QStringLiteral("Password Is Invalid!")));
        QVERIFY(login->submitButton()->isEnabled());
        QVERIFY(!fixture.session->auth().isLoggedIn());
    }

    void unknownUserIsNamed()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        ScreenFixture::addUser("owner", "secret1", true);
        fixture.show();
        auto *login = fixture.page<Login>();
        login->identifierField()->setValue("nobody");
        login->passwordField()->setValue("secret1");
        login->submit();
        QCOMPARE(login->errorBox()->text(), QStringLiteral("Mobile Or Username Is Invalid!"));
    }

    void successfulSignInShowsTheWelcomeAndGoesHome()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        ScreenFixture::addUser("owner", "secret1", true);
        // Marks the shop as set up; otherwise signing in would lead to the welcome page and not to
        // home. The row is written directly, so the settings must be loaded again afterwards.
        QueryBuilder::table("settings").upsert({{"key", "onboarded"}, {"value", "true"}}, {"key"});
        fixture.session->settings().load(true);
        fixture.show();
        auto *login = fixture.page<Login>();
        // The account is stored as "owner": signing in ignores the case of the user name.
        login->identifierField()->setValue("OWNER");
        login->passwordField()->setValue("secret1");
        login->submit();
        QVERIFY(fixture.session->auth().isLoggedIn());
        QVERIFY(login->welcomeBack());
        // Home opens only some time after the sign-in, once the greeting has been shown, so the
        // route is awaited for up to three seconds.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.session->router().current().name, QStringLiteral("home"), 3000);
    }

    void seventeenCharactersAreRefusedEverywhere_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("login") << "login";
        QTest::newRow("register") << "register";
        QTest::newRow("forgot-password") << "forgot-password";
        QTest::newRow("profile") << "profile";
    }

    // Each branch brings its page to the point of submitting, then hands over the password field
    // and a submit function for the shared checks at the end. Only the profile page does its own
    // checks and returns early.
    void seventeenCharactersAreRefusedEverywhere()
    {
        QFETCH(QString, page);
        ScreenFixture fixture(QStringLiteral("ar"));
        FormField *field = nullptr;
        std::function<void()> submit;
        if (page == QLatin1String("register")) {
            // No user has been added, so the window opens on the registration page.
            fixture.show();
            auto *form = fixture.page<Register>();
            QVERIFY(form);
            form->nameField()->setValue("Owner");
            form->usernameField()->setValue("owner");
            form->passwordField()->setValue(Seventeen);
            form->confirmationField()->setValue(Seventeen);
            field = form->passwordField();
            submit = [form] { form->submit(); };
        } else if (page == QLatin1String("login")) {
            // The account really has this password, so only the length rule can refuse the
            // sign-in; with another stored password a plain mismatch would pass the test as well.
            ScreenFixture::addUser("owner", Seventeen, true);
            fixture.show();
            auto *login = fixture.page<Login>();
            login->identifierField()->setValue("owner");
            login->passwordField()->setValue(Seventeen);
            field = login->passwordField();
            submit = [login] { login->submit(); };
        } else if (page == QLatin1String("forgot-password")) {
            // The reset page asks for a password only after the code has been proved, so a real
            // code is registered and unlocked first.
            const QString code = registerAdmin(fixture);
            fixture.show();
            fixture.session->router().push(QStringLiteral("forgot-password"));
            QApplication::processEvents();
            auto *reset = fixture.page<ForgotPassword>();
            QVERIFY(reset);
            reset->codeField()->setValue(code);
            reset->unlock();
            // Stops here if the code was not accepted, since the length rule would otherwise not
            // be what is tested.
            QCOMPARE(reset->step(), ForgotPassword::Step::Reset);
            reset->passwordField()->setValue(Seventeen);
            reset->confirmationField()->setValue(Seventeen);
            field = reset->passwordField();
            submit = [reset] { reset->submit(); };
        } else {
            fixture.signInOnboardedAdmin();
            fixture.show();
            fixture.session->router().push(QStringLiteral("profile"));
            QApplication::processEvents();
            auto *profile = fixture.page<Profile>();
            QVERIFY(profile);
            profile->currentPasswordField()->setValue("secret1");
            profile->newPasswordField()->setValue(Seventeen);
            profile->confirmationField()->setValue(Seventeen);
            submit = [profile] { profile->savePassword(); };
            submit();
            // The profile's field is "New Password".
            QCOMPARE(profile->newPasswordField()->errorMessage(), tooLong(QStringLiteral("New Password")));
            QVERIFY(fixture.session->auth().isLoggedIn());
            // The user is signed in on this page and stays so, which the shared checks below would
            // reject.
            return;
        }
        // On the registration page there is no user yet and first() would have no row to give,
        // hence the count. Empty before and after then means that no account was created.
        const QString hashBefore = QueryBuilder::table("users").count() ? QueryBuilder::table("users").first().first().text("password") : QString();
        submit();
        QVERIFY(field->isInvalid());
        QCOMPARE(field->errorMessage(),
                 tooLong(page == QLatin1String("forgot-password") ? QStringLiteral("New Password") : QStringLiteral("Password")));
        QVERIFY(!fixture.session->auth().isLoggedIn());
        const QString hashAfter = QueryBuilder::table("users").count() ? QueryBuilder::table("users").first().first().text("password") : QString();
        QCOMPARE(hashAfter, hashBefore);
    }

    void registrationMobileRule_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("accepted");
        // The mobile number is optional: an empty one passes, while one that is filled in must fit
        // the rule.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("international") << "+201001234567" << true;
        QTest::newRow("five digits") << "12345" << false;
        QTest::newRow("hyphen") << "0100-123456" << false;
    }

    void registrationMobileRule()
    {
        QFETCH(QString, mobile);
        QFETCH(bool, accepted);
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.show();
        auto *form = fixture.page<Register>();
        QVERIFY(form);
        form->nameField()->setValue("Owner");
        form->usernameField()->setValue("owner");
        form->mobileField()->setValue(mobile);
        form->passwordField()->setValue("secret1");
        form->confirmationField()->setValue("secret1");
        // Only validates and does not submit, so the outcome rests on the fields and not on
        // storing an account.
        QCOMPARE(form->validate(), accepted);
        if (!accepted)
            QCOMPARE(form->mobileField()->errorMessage(), QStringLiteral("Mobile must be valid mobile number."));
    }

    void registrationShowsTheCodeOnce()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.show();
        auto *form = fixture.page<Register>();
        form->nameField()->setValue("Owner");
        form->usernameField()->setValue("owner");
        form->passwordField()->setValue("secret1");
        // Differs from the password in its last character, so the first submit must stop at the
        // confirmation and create no account.
        form->confirmationField()->setValue("secret2");
        form->submit();
        QCOMPARE(form->confirmationField()->errorMessage(), QStringLiteral("The Password field confirmation does not match."));
        QVERIFY(!AuthStore::hasAdminAccount());
        form->confirmationField()->setValue("secret1");
        form->submit();
        QVERIFY(AuthStore::hasAdminAccount());
        const QString shown = form->shownRecoveryCode();
        // The page shows the code in groups, so four dashes come on top of its plain length.
        QCOMPARE(shown.size(), AdminRecovery::CodeLength + 4);
        const BcryptHasher hasher(4);
        // The dashed form is accepted as it stands. A bcrypt hash carries its own cost, so this
        // hasher can verify it whatever cost the page used.
        QVERIFY(AdminRecovery(fixture.session->auth(), hasher).unlock(shown));
        QVERIFY(!form->continueButton()->isEnabled());
    }

    void failedRegistrationAlerts()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        // Must come before the user is added: with an administrator in place the window would open
        // on the login page and there would be no form to fill in.
        fixture.show();
        auto *form = fixture.page<Register>();
        // Another installation step registered meanwhile: the store refuses.
        ScreenFixture::addUser("first", "secret1", true);
        form->nameField()->setValue("Owner");
        form->usernameField()->setValue("owner");
        form->passwordField()->setValue("secret1");
        form->confirmationField()->setValue("secret1");
        form->submit();
        // The alert may open only after submit has returned, so it is awaited. Either a modal
        // widget or a message box under the window will do.
        QTRY_VERIFY(QApplication::activeModalWidget() || !fixture.view->window()->findChildren<QMessageBox *>().isEmpty());
        // The form must stay usable after the alert, and without an account there is no code to
        // show.
        QVERIFY(form->submitButton()->isEnabled());
        QCOMPARE(form->shownRecoveryCode(), QString());
    }

    void resetRefusesWithoutTheProof()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        // Stores a code, so the page starts by asking for it; the returned value is dropped
        // because this test acts as someone who does not have it.
        registerAdmin(fixture);
        fixture.show();
        fixture.session->router().push(QStringLiteral("forgot-password"));
        QApplication::processEvents();
        auto *reset = fixture.page<ForgotPassword>();
        QCOMPARE(reset->step(), ForgotPassword::Step::Proof);
        // Before the proof the page holds no account names at all, not even in the hidden
        // selection box.
        QCOMPARE(reset->listedAccounts(), 0);
        QCOMPARE(reset->accountBox()->count(), 0);
        const QString hashBefore = QueryBuilder::table("users").first().first().text("password");
        reset->passwordField()->setValue("hijack1");
        reset->confirmationField()->setValue("hijack1");
        // Calls submit directly, past the controls of the page, to show that the step itself
        // blocks the reset.
        reset->submit();
        // Has the right shape but is not the stored code, so the refusal comes from the comparison
        // with the hash and not from the format.
        reset->codeField()->setValue("ABCD-EFGH-JKMN-PQRS-TUVW");
        reset->unlock();
        QCOMPARE(reset->step(), ForgotPassword::Step::Proof);
        QCOMPARE(reset->codeField()->errorMessage(), QStringLiteral("The recovery code is not correct"));
        // Tried once more, because a failed unlock must leave the page as locked as before.
        reset->submit();
        QCOMPARE(reset->listedAccounts(), 0);
        QCOMPARE(QueryBuilder::table("users").first().first().text("password"), hashBefore);
        QVERIFY(!reset->successBox()->isVisibleTo(reset));
    }

    void resetWithoutAnyCodeOffersNothing()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        // Adds an administrator directly and not through registration, so no recovery code is
        // stored and the page has nothing to compare with.
        ScreenFixture::addUser("owner", "secret1", true);
        fixture.show();
        fixture.session->router().push(QStringLiteral("forgot-password"));
        QApplication::processEvents();
        auto *reset = fixture.page<ForgotPassword>();
        QCOMPARE(reset->step(), ForgotPassword::Step::NoRecovery);
        QVERIFY(reset->errorBox()->isVisibleTo(reset));
        // Even when called directly, unlock lists no accounts in this state.
        reset->unlock();
        QCOMPARE(reset->listedAccounts(), 0);
    }

    void resetAfterTheProof_data()
    {
        QTest::addColumn<int>("admins");
        QTest::newRow("one administrator") << 1;
        QTest::newRow("two administrators") << 2;
    }

    void resetAfterTheProof()
    {
        QFETCH(int, admins);
        ScreenFixture fixture(QStringLiteral("en"));
        const QString code = registerAdmin(fixture);
        // The second administrator has no code of their own; the one code opens the reset for
        // both.
        if (admins == 2)
            ScreenFixture::addUser("second", "secret1", true);
        // An ordinary user, there to show that only administrators are listed: the expected count
        // stays at one or two.
        ScreenFixture::addUser("cashier", "secret1", false);
        fixture.show();
        fixture.session->router().push(QStringLiteral("forgot-password"));
        QApplication::processEvents();
        auto *reset = fixture.page<ForgotPassword>();
        reset->codeField()->setValue(code);
        reset->unlock();
        QCOMPARE(reset->step(), ForgotPassword::Step::Reset);
        QCOMPARE(reset->listedAccounts(), admins);
        // A choice is offered only when there is one to make: two accounts bring up the selection
        // box, a single account is named in a sentence.
        QCOMPARE(reset->accountBox()->isVisibleTo(reset), admins > 1);
        QCOMPARE(reset->accountSentence()->isVisibleTo(reset), admins == 1);
        if (admins == 1)
            QCOMPARE(reset->accountSentence()->text(),
                     QStringLiteral("Choose a new password for the superadmin account Owner owner (owner)."));
        else
            QCOMPARE(reset->accountBox()->itemText(1), QStringLiteral("second name (second)"));
        // Picks the last account, index 0 for one administrator and 1 for two. In the second case
        // this shows that the choice is respected and not simply the first account reset.
        reset->accountBox()->setCurrentIndex(admins - 1);
        reset->passwordField()->setValue("fresh12");
        reset->confirmationField()->setValue("fresh12");
        reset->submit();
        QVERIFY(reset->successBox()->isVisibleTo(reset));
        const QString username = admins == 1 ? QStringLiteral("owner") : QStringLiteral("second");
        QVERIFY(BcryptHasher().verify("fresh12", QueryBuilder::table("users").where("username", username).first().first().text("password")));

        // The used code is spent: the page shows its replacement once, as registration does.
        QCOMPARE(reset->step(), ForgotPassword::Step::NewCode);
        const QString shown = reset->shownRecoveryCode();
        QCOMPARE(shown.size(), AdminRecovery::CodeLength + 4);
        const BcryptHasher hasher(4);
        // Checked on new objects, so the answers come from the stored hash: the code used for the
        // reset is refused and the one on the page is accepted.
        QVERIFY(!AdminRecovery(fixture.session->auth(), hasher).unlock(code));
        QVERIFY(AdminRecovery(fixture.session->auth(), hasher).unlock(shown));
        QVERIFY(!reset->continueButton()->isEnabled());
        // The page does not move on by itself, as leaving it would take the new code away before
        // it is noted down.
        QCOMPARE(fixture.session->router().current().name, QStringLiteral("forgot-password"));
        // Continue stays disabled until this box is ticked, so the click below would otherwise do
        // nothing.
        reset->findChild<QCheckBox *>()->setChecked(true);
        QTest::mouseClick(reset->continueButton(), Qt::LeftButton);
        // The code is cleared as soon as the page is left, before the login page has opened.
        QCOMPARE(reset->shownRecoveryCode(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(fixture.session->router().current().name, QStringLiteral("login"), 3000);
    }

    void profileUniqueness()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin();
        // A second account whose name the administrator then tries to take.
        ScreenFixture::addUser("taken", "secret1", false);
        fixture.show();
        fixture.session->router().push(QStringLiteral("profile"));
        QApplication::processEvents();
        auto *profile = fixture.page<Profile>();
        QVERIFY(profile);
        FormInput *username = profile->field("username");
        QCOMPARE(username->value().toString(), QStringLiteral("admin"));
        // The user's own name in another case still counts as unique, because the check must not
        // trip over the account being edited.
        username->setValue("ADMIN");
        // Runs the check at once, so the test need not wait for the page to start it.
        profile->checkUniqueNow("username");
        QVERIFY(profile->isUnique("username"));
        username->setValue("taken");
        profile->checkUniqueNow("username");
        QCOMPARE(username->errorMessage(), QStringLiteral("Username must be unique."));
        // The name is still marked as taken, so saving must leave the session's user as it was.
        profile->saveProfile();
        QCOMPARE(fixture.session->auth().user().value("username").toString(), QStringLiteral("admin"));
        username->setValue("boss");
        profile->checkUniqueNow("username");
        profile->saveProfile();
        // The session and the table are both checked, since the signed-in user must change along
        // with the stored row.
        QCOMPARE(fixture.session->auth().user().value("username").toString(), QStringLiteral("boss"));
        QCOMPARE(QueryBuilder::table("users").where("username", "boss").count(), 1);
    }

    void profileDetailsAndTips()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        fixture.signInOnboardedAdmin(QStringLiteral("sara ahmed ali"));
        fixture.show();
        // This route has no page of its own: it ends on the profile page with the hash
        // "#password", which makes the page scroll down to that section.
        fixture.session->router().push(QStringLiteral("change-password"));
        QApplication::processEvents();
        auto *profile = fixture.page<Profile>();
        QVERIFY(profile);
        QCOMPARE(fixture.session->router().current().hash, QStringLiteral("#password"));
        // Scrolling happens after the page has been laid out, so it is awaited.
        QTRY_VERIFY(profile->scrolledToPassword());
        QCOMPARE(profile->detailText("Role"), QStringLiteral("Superadmin"));
        QCOMPARE(profile->detailText("Status"), QStringLiteral("Active"));
        // Three words, but only the first two give initials.
        QCOMPARE(profile->avatar()->text(), QStringLiteral("SA"));
        // The two samples differ in one character: letters with digits are not enough, and the "$"
        // completes the mix.
        QVERIFY(Profile::tipMix("abc12$"));
        QVERIFY(!Profile::tipMix("abc123"));
        // A new password equal to the current one is not fresh; one changed character is enough.
        QVERIFY(!Profile::tipFresh("secret1", "secret1"));
        QVERIFY(Profile::tipFresh("secret2", "secret1"));
        profile->currentPasswordField()->setValue("wrong12");
        profile->newPasswordField()->setValue("fresh12");
        profile->confirmationField()->setValue("fresh12");
        profile->savePassword();
        QCOMPARE(profile->currentPasswordField()->errorMessage(), QStringLiteral("Current password is incorrect"));
        // Only this field is filled in again. The new password and its confirmation must have
        // survived the failed attempt, or this second save could not succeed.
        profile->currentPasswordField()->setValue("secret1");
        profile->savePassword();
        // The field is emptied only once the password has been saved.
        QCOMPARE(profile->newPasswordField()->value().toString(), QString());
        QVERIFY(BcryptHasher().verify("fresh12", QueryBuilder::table("users").first().first().text("password")));
    }

    void shortWindowsCompactAndRevealTheField()
    {
        ScreenFixture fixture(QStringLiteral("ar"));
        // A height of 480 is too low for the full layout, so the page turns compact and shrinks
        // the logo from 120 to 56.
        fixture.show(QSize(1000, 480));
        auto *form = fixture.page<Register>();
        AuthLayout *layout = form->authLayout();
        QVERIFY(layout->isCompact());
        QCOMPARE(layout->logo()->logoSize(), 56);
        QScrollArea *scroll = layout->scrollArea();
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QApplication::setActiveWindow(fixture.view.get());
        // Focus events reach a field only in the active window, and the scrolling below is set off
        // by focus.
        QVERIFY(QTest::qWaitForWindowActive(fixture.view.get()));
        form->confirmationField()->lineEdit()->setFocus();
        QLineEdit *edit = form->confirmationField()->lineEdit();
        // The last pixel row of the field in viewport coordinates: a field 40 high whose top is at
        // 300 gives 339. It is a lambda so that each retry below measures again.
        const auto bottomInView = [&] { return edit->mapTo(scroll->viewport(), QPoint(0, edit->height() - 1)).y(); };
        // Read before events are processed, so the page has not scrolled yet. It proves that the
        // field really starts out below the visible part.
        QVERIFY(bottomInView() > scroll->viewport()->height());
        // The field must clear the lower edge by the margin, not just touch it.
        QTRY_VERIFY(bottomInView() <= scroll->viewport()->height() - AuthLayout::RevealMargin);
        // Growing the window must undo the compact layout, so the switch works both ways.
        fixture.view->resize(1000, 800);
        QApplication::processEvents();
        QVERIFY(!layout->isCompact());
        QCOMPARE(layout->logo()->logoSize(), 120);
    }

    void administratorRenewsTheRecoveryCode()
    {
        ScreenFixture fixture(QStringLiteral("en"));
        const QString old = registerAdmin(fixture);
        QueryBuilder::table("settings").upsert({{"key", "onboarded"}, {"value", "true"}}, {"key"});
        fixture.session->settings().load(true);
        // Signed in through the session before the window is shown, so that the profile page can
        // be opened and renewal is allowed.
        fixture.session->auth().login("owner", "secret1");
        fixture.show();
        fixture.session->router().push(QStringLiteral("profile"));
        QApplication::processEvents();
        auto *profile = fixture.page<Profile>();
        // The field can be null, so its presence for an administrator is checked before it is
        // used.
        QVERIFY(profile->recoveryPasswordField());
        profile->recoveryPasswordField()->setValue("wrong12");
        profile->renewRecoveryCode();
        QCOMPARE(profile->recoveryPasswordField()->errorMessage(), QStringLiteral("Current password is incorrect"));
        // A refused renewal shows no code; the old one is still in force at this point.
        QVERIFY(!profile->recoveryCodeBox()->isVisibleTo(profile));
        profile->recoveryPasswordField()->setValue("secret1");
        profile->renewRecoveryCode();
        const QString shown = profile->recoveryCodeBox()->text();
        QVERIFY(profile->recoveryCodeBox()->isVisibleTo(profile));
        const BcryptHasher hasher(4);
        // The renewal replaces the stored hash, so the code from registration no longer unlocks
        // and the one on the page does.
        QVERIFY(!AdminRecovery(fixture.session->auth(), hasher).unlock(old));
        QVERIFY(AdminRecovery(fixture.session->auth(), hasher).unlock(shown));
    }

    void fieldRules()
    {
        // There is no fixture here to choose the language, and the messages compared below are the
        // English ones.
        Translator::instance().setLocale(QStringLiteral("en"));
        QCOMPARE(FieldRules::email("Email", "a@b.co"), QString());
        // Empty passes: whether an address is required is not for this rule to say.
        QCOMPARE(FieldRules::email("Email", ""), QString());
        // The two refusals have different causes: a blank in the name, and a domain without a dot.
        QVERIFY(!FieldRules::email("Email", "a b@c.d").isEmpty());
        QVERIFY(!FieldRules::email("Email", "ab@cd").isEmpty());
        // Five characters are one short of the minimum and sixteen are still allowed, so both ends
        // of the range 6 to 16 are inclusive.
        QCOMPARE(FieldRules::passwordLength("Password", "12345"), QStringLiteral("The Password field must be at least 6."));
        QCOMPARE(FieldRules::passwordLength("Password", QString(16, 'x')), QString());
    }

    // Initials take whole user-perceived characters: a surrogate pair, a flag of two
    // regional indicators or a letter with a combining mark never splits in half.
    void avatarInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("firstLetter");
        QTest::newRow("two words") << "sara ahmed khaled" << "SA" << "S";
        // A name of blanks alone has no first letter, so a question mark stands in.
        QTest::newRow("no name") << "  " << "?" << "?";
        QTest::newRow("arabic") << "سارة أحمد" << "سأ" << "س";
        // The literal is split before the A because a hex escape takes in as many hex digits as
        // follow, and A is one of them.
        QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x98\x80 Ali") << QString::fromUtf8("\xF0\x9F\x98\x80" "A")
                               << QString::fromUtf8("\xF0\x9F\x98\x80");
        // Two regional indicators make one flag, four UTF-16 units long, which counts as the first
        // initial; the S comes from the second word.
        QTest::newRow("flag") << QString::fromUtf8("\xF0\x9F\x87\xB8\xF0\x9F\x87\xA6 shop")
                              << QString::fromUtf8("\xF0\x9F\x87\xB8\xF0\x9F\x87\xA6S")
                              << QString::fromUtf8("\xF0\x9F\x87\xB8\xF0\x9F\x87\xA6");
        // An e followed by a combining acute accent is one character. The capital keeps its
        // accent, and a single word gives a single initial.
        QTest::newRow("combining mark") << QString::fromUtf8("e\xCC\x81lise") << QString::fromUtf8("E\xCC\x81")
                                        << QString::fromUtf8("E\xCC\x81");
    }

    void avatarInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QFETCH(QString, firstLetter);
        QCOMPARE(Avatar::initials(name), initials);
        QCOMPARE(Avatar::firstLetter(name), firstLetter);
    }
};

// Creates a full QApplication, which the widgets, focus handling and event processing in these
// tests need.
QTEST_MAIN(AuthPagesTest)
#include "tst_AuthPages.moc"
