/*
 * Checks the recovery code that lets an administrator back in after losing the password.
 * Registering the first administrator yields a code of which only a bcrypt hash is stored; a
 * correct code unlocks one AdminRecovery object, which may then list the accounts and reset a
 * password. A reset or a renewal replaces the code and ends the old one. The tests read the users
 * and settings tables directly and use several AdminRecovery objects over one database, to tell
 * what an object remembers from what is stored.
 */
#include "support/ScreenFixture.h"

#include "app/core/AppError.h"
#include "app/shell/AdminRecovery.h"
#include "support/WidgetTestCase.h"

#include <QtTest>

namespace {

// The user name can be varied so that a second registration is refused because an administrator
// exists, not because the name is taken.
RegisterForm adminForm(const QString &username = QStringLiteral("owner"))
{
    RegisterForm form;
    form.name = QStringLiteral("Owner");
    form.username = username;
    form.password = QStringLiteral("secret1");
    return form;
}

QString storedHash()
{
    const SqlRows rows = QueryBuilder::table("settings").where("key", AdminRecovery::HashKey).first();
    return rows.isEmpty() ? QString() : rows.first().text("value");
}

// Gives an empty string when nothing is thrown, so a call that wrongly succeeds shows up as a
// failed comparison. Exceptions of other types pass through and fail the test.
QString errorCode(const std::function<void()> &call)
{
    try {
        call();
    } catch (const AppError &error) {
        return error.code();
    }
    return {};
}

} // namespace

class AdminRecoveryTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void registrationKeepsOnlyTheHash()
    {
        ScreenFixture fixture;
        // Four is the lowest cost bcrypt allows, which keeps the repeated hashing quick.
        const BcryptHasher hasher(4);
        AdminRecovery recovery(fixture.session->auth(), hasher);
        QVERIFY(!AdminRecovery::isConfigured());
        const QString code = recovery.registerFirstAdmin(adminForm());
        QCOMPARE(code.size(), AdminRecovery::CodeLength);
        QVERIFY(AdminRecovery::isConfigured());
        const QString hash = storedHash();
        // Bcrypt hashes start with "$2", so this tells a hash from a code stored as plain text.
        QVERIFY(hash.startsWith(QLatin1String("$2")));
        QVERIFY(!hash.contains(code));
        QVERIFY(AuthStore::hasAdminAccount());
    }

    void failedRegistrationWritesNothing()
    {
        ScreenFixture fixture;
        const BcryptHasher hasher(4);
        AdminRecovery recovery(fixture.session->auth(), hasher);
        recovery.registerFirstAdmin(adminForm());
        const QString before = storedHash();
        // A second registration is refused and does not replace the code.
        QCOMPARE(errorCode([&] { recovery.registerFirstAdmin(adminForm(QStringLiteral("other"))); }), QStringLiteral("ADMIN_EXISTS"));
        QCOMPARE(storedHash(), before);
        QCOMPARE(QueryBuilder::table("users").count(), 1);
    }

    void nothingListedOrResetWithoutTheProof()
    {
        ScreenFixture fixture;
        const BcryptHasher hasher(4);
        AdminRecovery recovery(fixture.session->auth(), hasher);
        const QString code = recovery.registerFirstAdmin(adminForm());
        const qint64 id = QueryBuilder::table("users").first().first().toInt("id");
        const QString passwordBefore = QueryBuilder::table("users").first().first().text("password");

        // Being unlocked belongs to the object and not to the database, so this second object
        // starts locked although a code has been registered.
        AdminRecovery stranger(fixture.session->auth(), hasher);
        QCOMPARE(errorCode([&] { stranger.listAdminAccounts(); }), QStringLiteral("RECOVERY_REQUIRED"));
        QCOMPARE(errorCode([&] { stranger.resetAdminPassword(id, "hijack1"); }), QStringLiteral("RECOVERY_REQUIRED"));
        QVERIFY(!stranger.unlock(QStringLiteral("AAAA-AAAA-AAAA-AAAA-AAAA")));
        QVERIFY(!stranger.unlock(QString()));
        // Repeated after the failed attempts, to show that a wrong or an empty code does not
        // unlock by accident.
        QCOMPARE(errorCode([&] { stranger.resetAdminPassword(id, "hijack1"); }), QStringLiteral("RECOVERY_REQUIRED"));
        QCOMPARE(QueryBuilder::table("users").first().first().text("password"), passwordBefore);

        // Typed in small letters with blanks, the code still proves it.
        QVERIFY(stranger.unlock(AdminRecovery::formatCode(code).toLower().replace('-', ' ')));
        QCOMPARE(stranger.listAdminAccounts().size(), 1);
        const QString next = stranger.resetAdminPassword(id, "newpass1");
        QVERIFY(hasher.verify("newpass1", QueryBuilder::table("users").first().first().text("password")));

        // The used code stops working; the new one takes its place, and the reset locks again.
        QCOMPARE(next.size(), AdminRecovery::CodeLength);
        QVERIFY(next != AdminRecovery::normalizeCode(code));
        QVERIFY(!stranger.isUnlocked());
        QCOMPARE(errorCode([&] { stranger.resetAdminPassword(id, "again12"); }), QStringLiteral("RECOVERY_REQUIRED"));
        // A new object has no memory of the reset, so its refusal of the old code proves that the
        // stored hash was replaced.
        AdminRecovery later(fixture.session->auth(), hasher);
        QVERIFY(!later.unlock(code));
        QCOMPARE(errorCode([&] { later.resetAdminPassword(id, "again12"); }), QStringLiteral("RECOVERY_REQUIRED"));
        QVERIFY(later.unlock(next));
    }

    void codeFormat()
    {
        const QString code = AdminRecovery::generateCode();
        QCOMPARE(code.size(), AdminRecovery::CodeLength);
        // The letters I, L and O and the digits 0 and 1 are left out, as they are easily confused
        // when a code is copied by hand.
        QVERIFY(QRegularExpression("^[A-HJKMNP-Z2-9]+$").match(code).hasMatch());
        // Four dashes part the code into five groups.
        QCOMPARE(AdminRecovery::formatCode(code).count('-'), 4);
        // Blanks and dashes go and letters become capitals. The 1 stays although generateCode does
        // not use it: normalizing only tidies the text and does not check it.
        QCOMPARE(AdminRecovery::normalizeCode(" ab-cd 12 "), QStringLiteral("ABCD12"));
        QVERIFY(AdminRecovery::generateCode() != code);
    }

    void renewNeedsTheAdministratorsPassword()
    {
        ScreenFixture fixture;
        const BcryptHasher hasher(4);
        AdminRecovery recovery(fixture.session->auth(), hasher);
        const QString first = recovery.registerFirstAdmin(adminForm());
        // The password is right, but registering did not sign anyone in, and renewing needs a
        // signed-in administrator.
        QCOMPARE(errorCode([&] { recovery.renewCode("secret1"); }), QStringLiteral("FORBIDDEN"));
        fixture.session->auth().login("owner", "secret1");
        // Being signed in is not enough either; the current password is asked for again.
        QCOMPARE(errorCode([&] { recovery.renewCode("wrong12"); }), QStringLiteral("INVALID_CURRENT"));
        const QString second = recovery.renewCode("secret1");
        AdminRecovery check(fixture.session->auth(), hasher);
        QVERIFY(!check.unlock(first));
        QVERIFY(check.unlock(second));
    }
};

QTEST_MAIN(AdminRecoveryTest)
#include "tst_AdminRecovery.moc"
