/*
 * Exercises sign-in, stored sessions, registration, password changes and profile edits against a
 * users table and the key-value storage kept on the device. Tests that need accounts build a
 * ShellFixture, add user rows, then drive the AuthStore reached through fixture.session. Results
 * are checked in up to three places, which must agree: the store in memory, the users row and
 * LocalStorage. A restart is played by fixture.reboot(), which hands back a new PageSession whose
 * checkStoredUser() decides whether the stored session still holds. Refusals arrive as AppError,
 * told apart by code or message.
 */
#include "support/ShellFixture.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PasswordHasher.h"

#include "app/data/FileStore.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs the private slots in the order declared and pairs each with the slot of the same
// name plus _data, calling it once per row. Renaming only one of a pair leaves QFETCH without its
// rows. There is no init() or cleanup() slot, so each test has to set up its own state.
class TestAuthStore : public QObject
{
    Q_OBJECT
private slots:
    void loginFailures_data();
    void loginFailures();
    void userNamesIgnoreCaseMobilesDoNot_data();
    void userNamesIgnoreCaseMobilesDoNot();
    void tokenIsStoredHashed();
    void sessionExpiresAfterTwelveHours();
    void rememberedSessionNeverExpires();
    void signOutKeepsOnlyTheDeviceKeys();
    void bootTakesRightsFromTheDatabase();
    void bootRefusesAForeignSession_data();
    void bootRefusesAForeignSession();
    void registerOnlyTheFirstAdministrator();
    void changePassword();
    void resetAdminPassword();
    void bcryptHashes();
    void passwordsBcryptCannotReadWholeAreRefused_data();
    void passwordsBcryptCannotReadWholeAreRefused();
    void updateProfileKeepsPicturesConsistent();
    void unusableAvatarNeverBlocksSigningIn_data();
    void unusableAvatarNeverBlocksSigningIn();
    void ownRowLookups_data();
    void ownRowLookups();
};

// The rows pin the order of the checks: identifier first, then password, then the active flag.
// That is why an inactive user with a wrong password gets the password message; only the right
// password brings out that the account is inactive.
void TestAuthStore::loginFailures_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown user") << "nobody" << "secret1" << "Mobile Or Username Is Invalid!";
    QTest::newRow("wrong password") << "cashier" << "wrong" << "Password Is Invalid!";
    QTest::newRow("inactive, wrong password") << "sleeper" << "wrong" << "Password Is Invalid!";
    QTest::newRow("inactive, right password") << "sleeper" << "secret1" << "User Not Active!";
}

void TestAuthStore::loginFailures()
{
    QFETCH(QString, identifier);
    QFETCH(QString, password);
    QFETCH(QString, message);
    ShellFixture fixture;
    ShellFixture::addUser("admin", "secret1", true);
    ShellFixture::addUser("cashier", "secret1", false);
    // The trailing 0 makes this account inactive, which the two "sleeper" rows depend on.
    ShellFixture::addUser("sleeper", "secret1", false, {}, {}, 0);
    AuthStore &auth = fixture.session->auth();
    try {
        auth.login(identifier, password);
        // QFAIL records the failure and returns; it does not raise an AppError, so an unexpected
        // success cannot end up in the catch below.
        QFAIL("sign-in succeeded");
    } catch (const AppError &error) {
        QCOMPARE(error.message(), message);
    }
    // A refused sign-in must leave nothing behind, neither a user in memory nor a token on the
    // device that the next start could pick up.
    QVERIFY(!auth.isLoggedIn());
    QVERIFY(!LocalStorage::shared().contains("token"));
}

// A user name matches in any letter case, while a mobile must match as the exact, whole text: a
// trailing blank, or the first seven of the ten digits, finds nobody.
void TestAuthStore::userNamesIgnoreCaseMobilesDoNot_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<bool>("found");
    QTest::newRow("stored name") << "cashier" << true;
    QTest::newRow("capitals") << "CASHIER" << true;
    QTest::newRow("mobile") << "0100200300" << true;
    QTest::newRow("mobile with a blank") << "0100200300 " << false;
    QTest::newRow("mobile prefix") << "0100200" << false;
}

void TestAuthStore::userNamesIgnoreCaseMobilesDoNot()
{
    QFETCH(QString, identifier);
    QFETCH(bool, found);
    ShellFixture fixture;
    ShellFixture::addUser("cashier", "secret1", false, {}, "0100200300");
    try {
        fixture.session->auth().login(identifier, "secret1");
        // Both outcomes are checked against the row: reaching this line fails a row that expects
        // no match, and landing in the catch fails a row that expects one.
        QVERIFY(found);
        // Signing in as "CASHIER" still yields the spelling stored in the table, not the one
        // typed.
        QCOMPARE(fixture.session->auth().user().value("username").toString(), QString("cashier"));
    } catch (const AppError &error) {
        QVERIFY(!found);
        QCOMPARE(error.message(), QString("Mobile Or Username Is Invalid!"));
    }
}

// The profile page's look-ups: uniqueness leaves out the signed-in user's own row, an
// empty value is free, and only the three unique fields are accepted as names.
void TestAuthStore::ownRowLookups_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("taken"); // 0 free, 1 taken, -1 refused name
    QTest::newRow("own user name") << "username" << "cashier" << 0;
    QTest::newRow("own name, other case") << "username" << "CASHIER" << 0;
    QTest::newRow("another's user name") << "username" << "admin" << 1;
    QTest::newRow("another's mobile") << "mobile" << "0100200300" << 1;
    QTest::newRow("empty mobile") << "mobile" << "" << 0;
    QTest::newRow("free e-mail") << "email" << "new@shop.test" << 0;
    QTest::newRow("not a unique field") << "password" << "x" << -1;
}

void TestAuthStore::ownRowLookups()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, taken);
    ShellFixture fixture;
    // The administrator holds the mobile and the cashier signs in, so "admin" and 0100200300
    // belong to someone else while "cashier" is the user's own row.
    ShellFixture::addUser("admin", "secret1", true, {}, "0100200300");
    ShellFixture::addUser("cashier", "secret1", false);
    AuthStore &auth = fixture.session->auth();
    QVERIFY(auth.accountDetails().isActive.isNull()); // nobody signed in
    auth.login("cashier", "secret1");
    QCOMPARE(auth.accountDetails().isActive.toInt(), 1);
    QVERIFY(!auth.accountDetails().lastLoginAt.isNull());
    // A field name outside the accepted ones must raise an error. Answering false would read as
    // "free".
    if (taken < 0) {
        QVERIFY_THROWS_EXCEPTION(AppError, auth.isTakenByAnother(field, value));
        return;
    }
    QCOMPARE(auth.isTakenByAnother(field, value), taken == 1);
}

// The device keeps the plain token and the users row only its hash. Reading the table therefore
// does not give a token that can be presented, and a stored session is matched by hashing the
// device's copy again.
void TestAuthStore::tokenIsStoredHashed()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    AuthStore &auth = fixture.session->auth();
    const QString token = LocalStorage::shared().getItem("token");
    QVERIFY(QRegularExpression("^[A-Za-z0-9]{64}$").match(token).hasMatch());
    QCOMPARE(auth.token(), token);
    // The first first() runs the query and the second takes the row out of its result; the same
    // pair recurs in the checks below.
    const QString stored = QueryBuilder::table("users").where("username", "admin").first().first().text("token");
    QVERIFY(stored != token);
    QCOMPARE(stored, AuthStore::tokenHash(token));
    // The administrator's stored permission list is empty, yet hasPermission() answers yes just
    // below, so that right comes from being an administrator and not from the list.
    QCOMPARE(LocalStorage::shared().getItem("permissions"), QString("[]"));
    QVERIFY(auth.hasPermission("users.delete"));
    QVERIFY(AuthStore::generateToken(64) != AuthStore::generateToken(64));
}

void TestAuthStore::sessionExpiresAfterTwelveHours()
{
    // The clock has to be in place before login(), because the expiry is worked out from the time
    // of signing in. The scoped object is declared after the clock it refers to, so it is
    // destroyed first.
    FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0)));
    ScopedClock scoped(clock);
    ShellFixture fixture;
    ShellFixture::addUser("cashier", "secret1", false);
    AuthStore &auth = fixture.session->auth();
    auth.login("cashier", "secret1");
    // Signed in at 08:00:00, the session ends at 20:00:00. The end itself still counts as valid:
    // after 12 * 3600 seconds the token holds, and one second later it is expired.
    QCOMPARE(auth.user().value("token_expires_at").toString(), QString("2026-12-15 20:00:00"));
    clock.advanceSecs(12 * 3600);
    QVERIFY(!auth.isTokenExpired());
    clock.advanceSecs(1);
    QVERIFY(auth.isTokenExpired());
}

void TestAuthStore::rememberedSessionNeverExpires()
{
    FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0)));
    ScopedClock scoped(clock);
    ShellFixture fixture;
    ShellFixture::addUser("cashier", "secret1", false);
    // The third argument asks for the session to be remembered, which is stored as "1" and lifts
    // the twelve-hour limit.
    fixture.session->auth().login("cashier", "secret1", true);
    QCOMPARE(LocalStorage::shared().getItem("remember"), QString("1"));
    // The cast on the first factor makes the whole product 64-bit: 200 * 365 * 24 * 3600 is
    // 6,307,200,000 seconds, more than a 32-bit int can hold.
    clock.advanceSecs(qint64(200) * 365 * 24 * 3600);
    QVERIFY(!fixture.session->auth().isTokenExpired());
    // It still holds at the next boot.
    PageSession &next = fixture.reboot();
    QVERIFY(next.checkStoredUser());
    QVERIFY(next.auth().remember());
    QVERIFY(!next.auth().isTokenExpired());
}

// Fills storage with both kinds of key, signs out, and expects exactly the device keys to remain
// with their values. The last check opens a second LocalStorage on the default path, so the
// removal must have reached the disk and not just the shared object.
void TestAuthStore::signOutKeepsOnlyTheDeviceKeys()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    LocalStorage &storage = LocalStorage::shared();
    for (const QString &key : AuthStore::DEVICE_KEYS())
        storage.setItem(key, key + "-value");
    // These two keys are not in DEVICE_KEYS(), so they must be gone after signing out.
    for (const char *key : {"panelMenuLayout", "posHeldSales"})
        storage.setItem(key, "x");
    fixture.session->auth().logout();
    QStringList expected = AuthStore::DEVICE_KEYS();
    // The lists are compared element by element, so the expected keys are put into sorted order to
    // line up with keys().
    expected.sort();
    QCOMPARE(storage.keys(), expected);
    QCOMPARE(storage.getItem("locale"), QString("locale-value"));
    QVERIFY(!fixture.session->auth().isLoggedIn());
    // Signing out also clears the token in the users row, so a kept copy of the old token no
    // longer matches anything.
    QVERIFY(QueryBuilder::table("users").where("username", "admin").first().first().isNull("token"));
    // The device file on disk says the same.
    QCOMPARE(LocalStorage(LocalStorage::defaultFilePath()).keys(), expected);
}

// The device file serves only to say who is signed in; the rights are read again from the database
// at each start. The token is left alone here, so the session itself stays valid and only the
// edited rights are put to the test.
void TestAuthStore::bootTakesRightsFromTheDatabase()
{
    ShellFixture fixture;
    ShellFixture::addUser("admin", "secret1", true);
    const qint64 role = ShellFixture::addRole("Cashier", {"pos.use"});
    ShellFixture::addUser("cashier", "secret1", false, role);
    fixture.session->auth().login("cashier", "secret1");

    // Someone edits the device file to make the cashier an administrator.
    LocalStorage &storage = LocalStorage::shared();
    QJsonObject user = QJsonDocument::fromJson(storage.getItem("user").toUtf8()).object();
    user.insert("is_admin", 1);
    user.remove("role_name");
    storage.setItem("user", QString::fromUtf8(QJsonDocument(user).toJson()));
    storage.setItem("permissions", R"(["users.delete","settings.edit"])");
    // Meanwhile the role gains a permission: it applies at this next start.
    ShellFixture::addRole("Other", {});
    // Written straight to the tables after the sign-in, so the running session cannot know of it.
    // Only a fresh read at the next start can make "home.view" appear.
    const qint64 permission = QueryBuilder::table("permissions").insert({{"name", "home.view"}}).lastInsertId;
    QueryBuilder::table("role_has_permissions").insert({{"role_id", role}, {"permission_id", permission}});

    PageSession &next = fixture.reboot();
    QVERIFY(next.checkStoredUser());
    AuthStore &auth = next.auth();
    QVERIFY(auth.isLoggedIn());
    QVERIFY(!auth.isAdmin());
    QVERIFY(!auth.hasPermission("users.delete"));
    QVERIFY(auth.hasPermission("pos.use"));
    QVERIFY(auth.hasPermission("home.view"));
    // The role name was removed from the device file above, so finding it here shows it was filled
    // in from the database.
    QCOMPARE(auth.user().value("role_name").toString(), QString("Cashier"));
    // The stored copy must be corrected as well, not just the user held in memory. toInt() gives 0
    // for a missing value, so both an absent flag and a 0 pass.
    QVERIFY(!QJsonDocument::fromJson(storage.getItem("user").toUtf8()).object().value("is_admin").toInt());
}

// Each row breaks the match between the stored user id, the stored token and the hash in that
// user's row in a different way. Any such mismatch must end the session.
void TestAuthStore::bootRefusesAForeignSession_data()
{
    QTest::addColumn<QString>("tamper");
    QTest::newRow("user deleted") << "delete";
    QTest::newRow("id swapped to the administrator") << "swap";
    QTest::newRow("token rewritten") << "token";
    QTest::newRow("signed in elsewhere") << "relogin";
}

void TestAuthStore::bootRefusesAForeignSession()
{
    QFETCH(QString, tamper);
    ShellFixture fixture;
    const qint64 admin = ShellFixture::addUser("admin", "secret1", true);
    const qint64 cashier = ShellFixture::addUser("cashier", "secret1", false);
    fixture.session->auth().login("cashier", "secret1");
    LocalStorage &storage = LocalStorage::shared();
    // A device key, set to show that refusing the session removes the token and user but leaves
    // the device's own settings.
    storage.setItem("locale", "en");
    if (tamper == "delete") {
        QueryBuilder::table("users").where("id", cashier).destroy();
    } else if (tamper == "swap") {
        QJsonObject user = QJsonDocument::fromJson(storage.getItem("user").toUtf8()).object();
        // The token still belongs to the cashier, so it cannot match the administrator's row that
        // the id now points to.
        user.insert("id", admin);
        storage.setItem("user", QString::fromUtf8(QJsonDocument(user).toJson()));
    } else if (tamper == "token") {
        storage.setItem("token", AuthStore::generateToken());
    } else {
        // A later sign-in of the same user (another till) owns the row now; this device
        // still holds the older token.
        const QString older = storage.getItem("token");
        // This sign-in replaces the hash in the row and also the token on this device, so the
        // older token has to be saved before it and put back after it.
        fixture.session->auth().login("cashier", "secret1");
        storage.setItem("token", older);
    }
    PageSession &next = fixture.reboot();
    QVERIFY(!next.checkStoredUser());
    // An administrator exists in all these rows, so the start leads to "login"; with no
    // administrator it would be "register", as registerOnlyTheFirstAdministrator() shows.
    QCOMPARE(next.initialRouteName(), QString("login"));
    QVERIFY(!next.auth().isLoggedIn());
    QVERIFY(!storage.contains("token"));
    QVERIFY(!storage.contains("user"));
    QCOMPARE(storage.getItem("locale"), QString("en"));
}

// Registration is open only while no administrator exists. The first account becomes the
// administrator, and from then on registerAccount() refuses with ADMIN_EXISTS.
void TestAuthStore::registerOnlyTheFirstAdministrator()
{
    ShellFixture fixture;
    QVERIFY(!fixture.session->ensureAdminAccount());
    QCOMPARE(fixture.session->initialRouteName(), QString("register"));
    AuthStore &auth = fixture.session->auth();
    const qint64 id = auth.registerAccount({"Owner", "", "owner", "", "secret1"});
    const SqlRow row = QueryBuilder::table("users").findById(id).first();
    // E-mail and mobile were given as empty text and must be stored as NULL, so that several users
    // without one do not count as sharing a value.
    QVERIFY(row.isNull("email"));
    QVERIFY(row.isNull("mobile"));
    QCOMPARE(row.toInt("is_admin"), 1);
    QVERIFY(row.text("password").startsWith("$2b$10$"));
    QVERIFY(AuthStore::hasAdminAccount());
    try {
        auth.registerAccount({"Intruder", "", "intruder", "", "secret1"});
        QFAIL("a second administrator registered");
    } catch (const AppError &error) {
        QCOMPARE(error.code(), QString("ADMIN_EXISTS"));
    }
    // Still one row: the refused registration must not have inserted anything.
    QCOMPARE(QueryBuilder::table("users").count(), qint64(1));
    auth.login("OWNER", "secret1");
    QVERIFY(auth.isAdmin());
}

void TestAuthStore::changePassword()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    AuthStore &auth = fixture.session->auth();
    const QString before = QueryBuilder::table("users").first().first().text("password");
    try {
        auth.changePassword("wrong", "newpass");
        QFAIL("changed with a wrong current password");
    } catch (const AppError &error) {
        QCOMPARE(error.code(), QString("INVALID_CURRENT"));
        QCOMPARE(error.message(), QString("Current password is incorrect"));
    }
    // The hash is unchanged to the last character. As hashing the same password twice gives
    // different text, this also rules out a needless rehash.
    QCOMPARE(QueryBuilder::table("users").first().first().text("password"), before);
    auth.changePassword("secret1", "newpass");
    // Changing the password keeps the current session. The sign-out that follows is needed so that
    // the next login really tests the new password.
    QVERIFY(auth.isLoggedIn());
    auth.logout();
    auth.login("admin", "newpass");
    QVERIFY(auth.isLoggedIn());
}

void TestAuthStore::resetAdminPassword()
{
    ShellFixture fixture;
    const qint64 admin = ShellFixture::addUser("admin", "secret1", true);
    const qint64 cashier = ShellFixture::addUser("cashier", "secret1", false);
    AuthStore &auth = fixture.session->auth();
    const SqlRows admins = AuthStore::listAdminAccounts();
    QCOMPARE(admins.size(), 1);
    QCOMPARE(admins.first().toInt("id"), admin);
    // An existing user who is no administrator and an id that has no row are refused with the same
    // code, so a caller cannot tell the two apart by it.
    for (qint64 id : {cashier, qint64(999)}) {
        try {
            auth.resetAdminPassword(id, "another1");
            QFAIL("reset a non-administrator");
        } catch (const AppError &error) {
            QCOMPARE(error.code(), QString("NOT_ADMIN"));
        }
    }
    auth.resetAdminPassword(admin, "another1");
    auth.login("admin", "another1");
    QVERIFY(auth.isAdmin());
}

// bcrypt takes in at most 72 bytes, so the limit counts UTF-8 bytes and not letters. U+0628 takes
// two bytes: 36 letters make 72 and are accepted, 37 make 74 and are refused, as are 73 one-byte
// Latin letters. The rows repeat for each way of setting a password, since all three must apply
// the same limit.
void TestAuthStore::passwordsBcryptCannotReadWholeAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("refused");
    const QString arabic72Bytes(36, QChar(0x0628));
    for (const char *path : {"registration", "password change", "administrator reset"}) {
        QTest::addRow("%s: 36 Arabic letters, 72 bytes", path) << path << arabic72Bytes << false;
        QTest::addRow("%s: 37 Arabic letters", path) << path << arabic72Bytes + QChar(0x0628) << true;
        QTest::addRow("%s: 73 Latin letters", path) << path << QString(73, QLatin1Char('a')) << true;
    }
}

void TestAuthStore::passwordsBcryptCannotReadWholeAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, password);
    QFETCH(bool, refused);
    ShellFixture fixture;
    AuthStore &auth = fixture.session->auth();
    const bool registering = path == "registration";
    // Registration works only without an administrator, so that path starts with an empty table;
    // the other two need an account to act on.
    const qint64 admin = registering ? 0 : ShellFixture::addUser("admin", "secret1", true);
    if (!registering)
        auth.login("admin", "secret1");
    // Reads every stored password hash. Comparing the lists from before and after shows that a
    // refusal neither altered a hash nor, when registering, added a row.
    const auto passwords = [] {
        QStringList stored;
        for (const SqlRow &row : QueryBuilder::table("users").get())
            stored.append(row.text("password"));
        return stored;
    };
    const QStringList before = passwords();
    QString code;
    try {
        if (registering)
            auth.registerAccount({"Owner", "", "owner", "", password});
        else if (path == "password change")
            auth.changePassword("secret1", password);
        else
            auth.resetAdminPassword(admin, password);
    } catch (const AppError &error) {
        code = error.code();
        QCOMPARE(error.message(), PasswordHasher::tooLongMessage());
    }
    // The code stays empty when nothing was thrown, so one comparison covers both the accepted and
    // the refused rows.
    QCOMPARE(code, refused ? QString("PASSWORD_TOO_LONG") : QString());
    if (refused) {
        QCOMPARE(passwords(), before);
        return;
    }
    if (auth.isLoggedIn())
        auth.logout();
    // The accepted password fills all 72 bytes. In UTF-8, U+0628 is D8 A8 and U+062A is D8 AA, so
    // the altered password tried below differs in byte 72 alone and would pass if hashing stopped
    // one byte short.
    const QString name = registering ? "owner" : "admin";
    // Every byte counts: the same password with its last letter changed does not sign in.
    QVERIFY_THROWS_EXCEPTION(AppError, auth.login(name, password.chopped(1) + QChar(0x062A)));
    auth.login(name, password);
    QVERIFY(auth.isLoggedIn());
    QVERIFY(QueryBuilder::table("users").where("username", name).first().first().text("password").startsWith("$2b$10$"));
}

// The prefix names the bcrypt form "2b" and a cost of 10. The 60 characters are 7 of prefix, 22 of
// salt and 31 of hash. The Arabic samples differ only in their last letter, which checks that text
// beyond ASCII is hashed in full.
void TestAuthStore::bcryptHashes()
{
    const PasswordHasher &hasher = PasswordHasher::standard();
    const QString hash = hasher.hash("كلمة-سر");
    QVERIFY(hash.startsWith("$2b$10$"));
    QCOMPARE(hash.size(), 60);
    QVERIFY(hasher.verify("كلمة-سر", hash));
    QVERIFY(!hasher.verify("كلمة-سء", hash));
    // The same hash written in the older "$2a$" form verifies as well.
    QVERIFY(hasher.verify("كلمة-سر", "$2a$" + hash.mid(4)));
    // A stored value that is empty or no bcrypt hash must simply fail to verify, without throwing.
    QVERIFY(!hasher.verify("x", ""));
    QVERIFY(!hasher.verify("x", "plain text"));
    // Each hash gets its own random salt, so two hashes of one password differ. They can be
    // checked with verify() but not compared as text.
    QVERIFY(hasher.hash("same") != hasher.hash("same"));
}

// The users row, the user in memory and the picture files have to move together. The test goes
// through adding a picture, a refused update and a removal, and looks at the state after each.
void TestAuthStore::updateProfileKeepsPicturesConsistent()
{
    ShellFixture fixture;
    fixture.signInAdmin();
    ShellFixture::addUser("taken", "secret1", false);
    AuthStore &auth = fixture.session->auth();
    QTemporaryDir uploads;
    const QString picture = uploads.filePath("me.png");
    QImage(8, 8, QImage::Format_RGB32).save(picture);

    auth.updateProfile({"Owner", "", "admin", "", picture});
    const QString first = auth.user().value("avatar").toString();
    // The profile refers to a copy inside the file store, not to the path in the temporary folder
    // that was passed in.
    QVERIFY(first.startsWith("uploads/user/avatar/"));
    QVERIFY(fileStore().exists(first));
    QVERIFY(auth.user().value("email").isNull());
    QVERIFY(QueryBuilder::table("users").where("username", "admin").first().first().isNull("email"));

    // A refused update (the user name is taken) keeps the old picture and drops the new one.
    const QStringList before = QDir(fileStore().fullPath("uploads/user/avatar")).entryList(QDir::Files);
    // "TAKEN" clashes with the user "taken", as uniqueness ignores letter case too. The wide
    // exception type leaves open whether the store or the database raises the refusal.
    QVERIFY_THROWS_EXCEPTION(std::exception, auth.updateProfile({"Owner", "", "TAKEN", "", picture}));
    QCOMPARE(QDir(fileStore().fullPath("uploads/user/avatar")).entryList(QDir::Files), before);
    QCOMPARE(auth.user().value("avatar").toString(), first);
    QCOMPARE(auth.user().value("username").toString(), QString("admin"));

    // The empty text removes the picture and its file.
    auth.updateProfile({"Owner", "", "admin", "", ""});
    QVERIFY(auth.user().value("avatar").isNull());
    QVERIFY(!fileStore().exists(first));
    QVERIFY(QueryBuilder::table("users").where("username", "admin").first().first().isNull("avatar"));
}

// The values cover a path with no file behind it, one that climbs out of the store, an absolute
// one, and one that names a folder instead of a file.
void TestAuthStore::unusableAvatarNeverBlocksSigningIn_data()
{
    QTest::addColumn<QString>("avatar");
    QTest::newRow("missing file") << "uploads/user/avatar/gone.png";
    QTest::newRow("outside the folder") << "../../etc/passwd";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("the whole folder") << ".";
}

void TestAuthStore::unusableAvatarNeverBlocksSigningIn()
{
    QFETCH(QString, avatar);
    ShellFixture fixture;
    const qint64 id = ShellFixture::addUser("admin", "secret1", true);
    // Written straight to the row, because updateProfile() would store a picture path of its own
    // making.
    QueryBuilder::table("users").where("id", id).update({{"avatar", avatar}});
    AuthStore &auth = fixture.session->auth();

    auth.login("admin", "secret1");

    QVERIFY(auth.isLoggedIn());
    // An unusable picture gives a null avatar_url and nothing more; the sign-in has to run to its
    // end, which the stored token hash below confirms.
    QVERIFY(auth.user().value("avatar_url").isNull());
    QCOMPARE(QueryBuilder::table("users").where("id", id).first().first().text("token"), AuthStore::tokenHash(auth.token()));
    // The stored session holds up at the next start as well.
    QVERIFY(auth.verifyStoredSession());
    // Checking the stored session loads the user again, so the bad path must be tolerated there as
    // well.
    QVERIFY(auth.user().value("avatar_url").isNull());
}

// This main creates a QCoreApplication, so the tests run without a display; QImage does not need
// one. The .moc include is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAuthStore)
#include "tst_AuthStore.moc"
