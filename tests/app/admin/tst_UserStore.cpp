/*
 * Checks the account form's rules and then what the user store writes, by reading rows and stored
 * files back afterwards. The rules are tested on plain maps without a database. Each store test
 * builds its own ShellFixture, signs a user in and only then makes a UserStore from the fixture's
 * session, so no test relies on what another one left. Where rows are read through QueryBuilder
 * they come straight from the table, past the store whose work is being checked.
 */
#include "support/ShellFixture.h"

#include "app/admin/UserFormRules.h"
#include "app/admin/UserStore.h"
#include "app/core/AppError.h"
#include "app/data/FileStore.h"
#include "app/shell/PasswordHasher.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives a form that passes as a new account, with empty contacts and the password typed twice.
// Tests insert over single keys, so one that changes the password must change the confirmation
// too, or the two would differ. The role is a QVariant so that it can also be null.
QVariantMap accountForm(const QString &username, const QVariant &roleId)
{
    return {{"name", username + " name"}, {"username", username}, {"role_id", roleId}, {"is_active", 1},
            {"type", "user"},           {"email", ""},         {"mobile", ""},     {"password", "123456"},
            {"password_confirmation", "123456"}};
}

// Takes the hash from the table itself, because the rows of the store's list are expected to come
// without it.
QString storedHash(qint64 id)
{
    return QueryBuilder::open()->select("SELECT password FROM users WHERE id = ?", {id}).first().text("password");
}

// Makes a real picture file, its format chosen by QImage from the suffix of the name. The path is
// good only while the temporary directory lives, since that object deletes its contents when it is
// destroyed.
QString writeImage(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(path);
    return path;
}

} // namespace

// The account form's rules and the user store's writes on a real database, with the
// administrator's protection and the avatar's replacement order.
class TestUserStore : public QObject
{
    Q_OBJECT

private slots:
    // Each row lays its changes over the valid form, and an empty field name means that the form
    // must pass. The password lengths sit on both sides of the limits: 5 fails and 6 passes, 16
    // passes and 17 fails.
    void formRules_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<bool>("creating");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::newRow("five characters") << QVariantMap{{"password", "12345"}, {"password_confirmation", "12345"}} << true
                                         << "password" << "validate.min.numeric";
        QTest::newRow("seventeen characters")
            << QVariantMap{{"password", QString(17, 'a')}, {"password_confirmation", QString(17, 'a')}} << true << "password"
            << "validate.max.numeric";
        QTest::newRow("six accepted") << QVariantMap{} << true << "" << "";
        QTest::newRow("sixteen accepted")
            << QVariantMap{{"password", QString(16, 'a')}, {"password_confirmation", QString(16, 'a')}} << true << "" << "";
        // This row and the next differ only in the creating flag. An empty password is accepted on
        // an edit, where the old hash stays, and refused on creation, where there is none to keep.
        QTest::newRow("empty on edit keeps") << QVariantMap{{"password", ""}, {"password_confirmation", ""}} << false << ""
                                             << "";
        QTest::newRow("empty on create") << QVariantMap{{"password", ""}, {"password_confirmation", ""}} << true
                                         << "password" << "validate.required";
        QTest::newRow("not confirmed") << QVariantMap{{"password_confirmation", "654321"}} << true
                                       << "password_confirmation" << "validate.confirmed";
        QTest::newRow("e-mail without dot") << QVariantMap{{"email", "a@b"}} << true << "email" << "validate.email";
        QTest::newRow("mobile letters") << QVariantMap{{"mobile", "05x1234567"}} << true << "mobile" << "validate.mobile";
        QTest::newRow("mobile with plus") << QVariantMap{{"mobile", "+966501234567"}} << true << "" << "";
        QTest::newRow("no role") << QVariantMap{{"role_id", QVariant()}} << true << "role_id" << "validate.required";
        QTest::newRow("percent 150") << QVariantMap{{"type", "representative"}, {"commission_type", "percent"},
                                                    {"commission_value", 150}}
                                     << true << "commission_value" << "validate.max.numeric";
        // A zero amount counts as a value not given, so the expected key is the required rule and
        // not a minimum.
        QTest::newRow("amount 0") << QVariantMap{{"type", "representative"}, {"commission_type", "amount"},
                                                 {"commission_value", 0}}
                                  << true << "commission_value" << "validate.required";
    }

    void formRules()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(bool, creating);
        QFETCH(QString, field);
        QFETCH(QString, key);
        QVariantMap form = accountForm("clerk", 1);
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            form.insert(it.key(), it.value());
        // Only the first error is compared below, so the order in which check reports them matters
        // as soon as a form breaks more than one rule.
        const FieldErrors errors = UserFormRules::check(form, creating);
        if (field.isEmpty()) {
            // The message uses value(0) and not first(), because value gives a default element
            // when the list is empty.
            QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).field + " " + errors.value(0).key));
        } else {
            QVERIFY(!errors.isEmpty());
            QCOMPARE(errors.first().field, field);
            QCOMPARE(errors.first().key, key);
        }
    }

    void createsWithBcryptAndNullContacts()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        UserStore store(*fixture.session);
        const qint64 role = ShellFixture::addRole("Sales", {"pos.use"});
        const qint64 first = store.createOrUpdate(accountForm("one", role));
        // The second account has the same empty contacts as the first and must still go in. Empty
        // texts are stored as NULL, and a unique column in SQLite takes several NULLs but not two
        // equal empty texts.
        const qint64 second = store.createOrUpdate(accountForm("two", role));   // both without e-mail or mobile
        QVERIFY(first != second);
        const SqlRow row = QueryBuilder::open()->select("SELECT * FROM users WHERE id = ?", {first}).first();
        QVERIFY(row.isNull("email"));
        QVERIFY(row.isNull("mobile"));
        // The prefix names the bcrypt variant 2b with cost 10. The salt differs from hash to hash,
        // so the rest cannot be compared with a fixed text and the password is verified against it
        // instead.
        QVERIFY(row.text("password").startsWith("$2b$10$"));
        QVERIFY(PasswordHasher::standard().verify("123456", row.text("password")));
        // The list never carries the hash.
        store.paginate();
        QVERIFY(!store.data().isEmpty());
        QVERIFY(!store.data().first().contains("password"));
        QVERIFY(!store.data().first().contains("token"));
        // Only the two accounts made here were given the Sales role, so the first listed row has
        // to be one of them, with the role's name joined to it.
        QCOMPARE(store.data().first().text("role_name"), QString("Sales"));
    }

    void emptyPasswordOnEditKeepsHash()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        UserStore store(*fixture.session);
        const qint64 id = store.createOrUpdate(accountForm("clerk", ShellFixture::addRole("Sales", {})));
        const QString before = storedHash(id);
        QVariantMap edit = accountForm("clerk", 1);
        // The changed name proves that the edit was really written; without it, an update that did
        // nothing would also leave the hash as it was.
        edit.insert("name", "Renamed");
        edit.insert("password", "");
        edit.insert("password_confirmation", "");
        store.createOrUpdate(edit, id);
        QCOMPARE(storedHash(id), before);
        QCOMPARE(QueryBuilder::table("users").where("id", id).first().first().text("name"), QString("Renamed"));
    }

    void branchesFollowTheForm()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        QueryBuilder::table("branches").insert({{"name", "Second"}});
        QueryBuilder::table("branches").insert({{"name", "Third"}});
        UserStore store(*fixture.session);
        QVariantMap form = accountForm("clerk", ShellFixture::addRole("Sales", {}));
        // The list holds a duplicate and a null on purpose: 1, 2, 2 and null must end as the two
        // links 1 and 2.
        form.insert("branch_ids", QVariantList{1, 2, 2, QVariant()});
        const qint64 id = store.createOrUpdate(form);
        QCOMPARE(store.loadUserBranchIds(id), (QList<qint64>{1, 2}));
        // Remembers the id of the link row for branch 2. Going from 1 and 2 to 2 and 3 should
        // remove one link and add one, and the same id afterwards shows that the shared link was
        // left alone.
        const QVariant kept = QueryBuilder::table("branch_user").where("user_id", id).where("branch_id", 2).first().first().value("id");
        store.syncUserBranches(id, {2, 3});
        QCOMPARE(store.loadUserBranchIds(id), (QList<qint64>{2, 3}));
        QCOMPARE(QueryBuilder::table("branch_user").where("user_id", id).where("branch_id", 2).first().first().value("id"), kept);
    }

    void administratorsRefusedByTheStore()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        const qint64 admin = QueryBuilder::table("users").where("username", "admin").first().first().toInt("id");
        UserStore store(*fixture.session);
        // The edit tries to give the administrator a role and to switch the account off. The
        // signed-in user is an administrator too, so the refusal comes from the account being
        // changed and not from a missing right.
        QVariantMap edit = accountForm("admin", QVariant());
        edit.insert("role_id", ShellFixture::addRole("Sales", {}));
        edit.insert("is_active", 0);
        edit.insert("password", "");
        edit.insert("password_confirmation", "");
        // The first pass edits and the second deletes; both must end in the same error code, and
        // the row is looked at only after both.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (attempt == 0)
                    store.createOrUpdate(edit, admin);
                else
                    store.destroy(admin);
                QFAIL("an administrator was changed");
            } catch (const AppError &error) {
                QCOMPARE(error.code(), QString("ADMIN_PROTECTED"));
            }
        }
        const SqlRow row = QueryBuilder::table("users").where("id", admin).first().first();
        QCOMPARE(row.toInt("is_active"), qint64(1));
        QVERIFY(row.isNull("role_id"));
    }

    void writesNeedTheRight_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<int>("action");   // 0 create, 1 edit, 2 delete
        // Each row leaves out exactly the right its action needs while holding another users
        // right, so one right must not stand in for another.
        QTest::newRow("create without users.create") << QStringList{"users.list", "users.edit"} << 0;
        QTest::newRow("edit without users.edit") << QStringList{"users.create"} << 1;
        QTest::newRow("delete without users.delete") << QStringList{"users.edit"} << 2;
    }

    void writesNeedTheRight()
    {
        QFETCH(QStringList, held);
        QFETCH(int, action);
        ShellFixture fixture;
        const qint64 other = ShellFixture::addUser("other", "secret1", false);
        fixture.signInCashier(held);
        UserStore store(*fixture.session);
        try {
            if (action == 0)
                store.createOrUpdate(accountForm("new", 1));
            else if (action == 1)
                store.createOrUpdate(accountForm("other", 1), other);
            else
                store.destroy(other);
            QFAIL("written without the right");
        } catch (const AppError &error) {
            QCOMPARE(error.code(), QString("FORBIDDEN"));
        }
        // For the delete row this shows that the refusal came before the row was removed, not
        // after.
        QVERIFY(QueryBuilder::table("users").where("id", other).exists());
    }

    void avatarReplacedOnlyAfterTheRow()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        QTemporaryDir pictures;
        UserStore store(*fixture.session);
        QVariantMap form = accountForm("clerk", ShellFixture::addRole("Sales", {}));
        form.insert("avatar", writeImage(pictures, "first.png"));
        const qint64 id = store.createOrUpdate(form);
        const QString first = QueryBuilder::table("users").where("id", id).first().first().text("avatar");
        QVERIFY(first.startsWith("uploads/user/avatar/"));
        QVERIFY(fileStore().exists(first));

        // A save that fails keeps the old picture and leaves no new file behind.
        QueryBuilder::open()->execute(TestDataDir::triggerSql("CREATE TRIGGER refuse BEFORE UPDATE ON users BEGIN SELECT RAISE(ABORT, 'locked row'); END"), {});
        form.insert("avatar", writeImage(pictures, "second.png"));
        form.insert("password", "");
        form.insert("password_confirmation", "");
        QVERIFY_THROWS_EXCEPTION(std::exception, store.createOrUpdate(form, id));
        QCOMPARE(QueryBuilder::table("users").where("id", id).first().first().text("avatar"), first);
        QVERIFY(fileStore().exists(first));
        // Exactly one file may remain, the first picture. Two would mean that the copy made for
        // the failed save was left behind.
        QCOMPARE(QDir(fileStore().fullPath("uploads/user/avatar")).entryList(QDir::Files).size(), 1);

        QueryBuilder::open()->execute("DROP TRIGGER refuse", {});
        // The same form and the same store are used again once updates work. Now the row points to
        // the new file and the old one is gone; deleting it any earlier could leave a row naming a
        // missing picture, since a database rollback brings no file back.
        store.createOrUpdate(form, id);
        const QString second = QueryBuilder::table("users").where("id", id).first().first().text("avatar");
        QVERIFY(second != first);
        QVERIFY(fileStore().exists(second));
        QVERIFY(!fileStore().exists(first));
    }
};

// QImage works without a GUI application, so a core application is enough and the tests need no
// display.
QTEST_GUILESS_MAIN(TestUserStore)
#include "tst_UserStore.moc"
