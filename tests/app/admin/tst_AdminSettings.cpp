/*
 * Runs the invoice and company settings forms without any window: a form is loaded from the
 * session's SettingStore, changed and saved. The results are mostly read from the tables rather
 * than from the form, because what matters is where a value lands: in settings for the whole shop,
 * or in branch_settings for one branch. The active branch therefore has to be set before a form is
 * loaded and saved. The last test does the same for branches through BranchListStore.
 */
#include "support/ShellFixture.h"

#include "app/admin/BranchListStore.h"
#include "app/admin/CompanySettingsForm.h"
#include "app/admin/InvoiceOptionsForm.h"
#include "app/core/AppError.h"
#include "app/shell/BranchStore.h"
#include "app/shell/SettingStore.h"

#include <QImage>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Reads a branch's invoice options past the store. The object is empty both when the branch has no
// such row and when the text is not a JSON object.
QJsonObject storedOptions(qint64 branch)
{
    const SqlRows rows = QueryBuilder::table("branch_settings").where("branch_id", branch).where("key", "invoice_options").get();
    return rows.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(rows.first().text("value").toUtf8()).object();
}

// The reference points into the list that groups() gives, so that list has to outlive its use. An
// unknown key ends the whole run through qFatal, which is why nothing is returned after it.
const InvoiceOptionGroup &group(const char *key)
{
    for (const InvoiceOptionGroup &candidate : InvoiceOptionsForm::groups()) {
        if (QLatin1String(candidate.key) == QLatin1String(key))
            return candidate;
    }
    qFatal("no group %s", key);
}

// Takes what follows the first comma of the data URL, decodes it and reads the real size of the
// PNG. Data that cannot be read gives 0 by 0, which matches no expected size.
QSize logoSize(const QString &url)
{
    const QByteArray data = QByteArray::fromBase64(url.section(',', 1).toLatin1());
    return QImage::fromData(data, "PNG").size();
}

} // namespace

// The print and company settings forms against the settings store, and the branches page's
// writes through the branch store.
class TestAdminSettings : public QObject
{
    Q_OBJECT

private slots:
    void hiddenItemsStayOffAndAllTouchesOnlyShown()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        SettingStore &settings = fixture.session->settings();
        settings.load(true);
        // Takes the sku column out of the form, so it is the hidden item in this test.
        settings.set("allow_sku", false);
        InvoiceOptionsForm form;
        form.load(settings);
        // Asks the store on each call instead of keeping the answers, so the change of allow_sku
        // further down is seen by the same function.
        const auto on = [&](const QString &key) { return settings.value(key).toBool(); };
        form.setAll(group("columns"), true, on);
        // All counts as reached although sku is off, because hidden items are left out of the
        // question.
        QVERIFY(form.allOn(group("columns"), on));
        QVERIFY(!form.isOn("columns", "sku"));
        form.save(settings, {});
        // Compared with an explicit false, since toBool() would also give false for a missing key;
        // the column must really be stored as off.
        QCOMPARE(storedOptions(1).value("columns").toObject().value("sku"), QJsonValue(false));
        QVERIFY(storedOptions(1).value("columns").toObject().value("idx").toBool());
        // Switching the setting on later leaves the column off until it is ticked here.
        settings.set("allow_sku", true);
        form.load(settings);
        QVERIFY(!form.isOn("columns", "sku"));
        // The column is shown now and still off, so the same group no longer counts as all on.
        QVERIFY(!form.allOn(group("columns"), on));
    }

    // A listed device gives its own name, or its address when that name is blank. A device that is
    // not listed keeps the stored name, and an empty address clears the name as well.
    void bluetoothNameFollowsTheChoice_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("listed device") << "AA:01" << "old" << "Kitchen BT";
        QTest::newRow("listed without a name") << "AA:02" << "old" << "AA:02";
        QTest::newRow("no longer listed") << "AA:09" << "Bar BT" << "Bar BT";
        QTest::newRow("cleared") << "" << "Bar BT" << "";
    }

    void bluetoothNameFollowsTheChoice()
    {
        QFETCH(QString, address);
        QFETCH(QString, storedName);
        QFETCH(QString, expected);
        ShellFixture fixture;
        fixture.signInAdmin();
        fixture.session->settings().load(true);
        InvoiceOptionsForm form;
        form.load(fixture.session->settings());
        form.setText("bt_address", address);
        form.setText("bt_name", storedName);
        // AA:09 is left out on purpose, so that its row runs into the case of a device that is out
        // of reach.
        const QJsonArray devices{QJsonObject{{"name", "Kitchen BT"}, {"address", "AA:01"}},
                                 QJsonObject{{"name", ""}, {"address", "AA:02"}}};
        form.save(fixture.session->settings(), devices);
        QCOMPARE(storedOptions(1).value("bt_name").toString(), expected);
        QCOMPARE(storedOptions(1).value("bt_address").toString(), address);
    }

    void designIsGlobalAndOptionsPerBranch()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        const qint64 second = QueryBuilder::table("branches").insert({{"name", "Second"}}).lastInsertId;
        // Made active before the form is loaded, so the options are saved for the second branch
        // while branch 1 has to stay empty.
        fixture.session->branches().setActive(second);
        SettingStore &settings = fixture.session->settings();
        InvoiceOptionsForm form;
        form.load(settings);
        QCOMPARE(form.design(), settings.invoiceDesign());
        form.setDesign("a4");
        form.setCaption("Tax", "VAT");
        form.save(settings, {});
        // The first first() runs the query and the second takes the row from its result.
        QCOMPARE(QueryBuilder::table("settings").where("key", "invoice_design").first().first().text("value"), QString("a4"));
        QVERIFY(storedOptions(1).isEmpty());
        QCOMPARE(storedOptions(second).value("labels").toObject().value("Tax").toString(), QString("VAT"));
    }

    // The longer side is brought down to 320 and the other follows in proportion: 333 * 320 / 1000
    // is 106.56, which must round to 107 and not be cut to 106. A logo that already fits is not
    // enlarged.
    void logoSizesRounded_data()
    {
        QTest::addColumn<QSize>("given");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("1000 x 500") << QSize(1000, 500) << QSize(320, 160);
        QTest::newRow("1000 x 333") << QSize(1000, 333) << QSize(320, 107);
        QTest::newRow("200 x 100 kept") << QSize(200, 100) << QSize(200, 100);
        QTest::newRow("tall 400 x 1000") << QSize(400, 1000) << QSize(128, 320);
    }

    void logoSizesRounded()
    {
        QFETCH(QSize, given);
        QFETCH(QSize, stored);
        QImage image(given, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString url = CompanySettingsForm::logoFrom(image);
        QVERIFY(url.startsWith("data:image/png;base64,"));
        QCOMPARE(logoSize(url), stored);
    }

    // One save spreads over two tables: the store name goes to the active branch, while the
    // rounding digits are shared by the shop.
    void companyKeysWrittenByScope()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        const qint64 second = QueryBuilder::table("branches").insert({{"name", "Second"}}).lastInsertId;
        fixture.session->branches().setActive(second);
        SettingStore &settings = fixture.session->settings();
        CompanySettingsForm form;
        form.load(settings);
        // The new branch has no name of its own yet, so the field starts empty.
        QCOMPARE(form.storeName, QString());
        form.storeName = "Branch Two";
        form.roundingDigits = 3;
        form.currency = "EGP";
        form.save(settings);
        QCOMPARE(QueryBuilder::table("branch_settings").where("branch_id", second).where("key", "store_name").first().first().text("value"),
                 QString("Branch Two"));
        QCOMPARE(QueryBuilder::table("settings").where("key", "rounding_digits").first().first().text("value"), QString("3"));
        // No branch is named in this query, so the currency may not turn up under any of them.
        QVERIFY(!QueryBuilder::table("branch_settings").where("key", "currency").exists());
        // An empty value stands for a cleared field, which save must refuse with an error.
        form.roundingDigits = QVariant();
        QVERIFY_THROWS_EXCEPTION(AppError, form.save(settings));
    }

    void settingsNeedTheEditRight()
    {
        ShellFixture fixture;
        fixture.signInCashier({"settings.view"});
        fixture.session->settings().load(true);
        // Runs the query anew on each call, so the rows before and after the refused save can be
        // compared.
        const auto stored = [] { return QueryBuilder::table("settings").where("key", "rounding_digits").get(); };
        const SqlRows before = stored();
        CompanySettingsForm form;
        form.load(fixture.session->settings());
        form.roundingDigits = 4;
        QVERIFY_THROWS_EXCEPTION(AppError, form.save(fixture.session->settings()));
        QCOMPARE(stored().size(), before.size());
        // The key may have no row at all; first() is then not allowed, and the equal sizes already
        // show that nothing was added.
        if (!before.isEmpty())
            QCOMPARE(stored().first().text("value"), before.first().text("value"));
    }

    void branchesPageWritesThroughTheBranchStore()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        BranchListStore store(*fixture.session);
        const qint64 id = store.createOrUpdate({{"name", "North"}, {"code", ""}, {"phone", " "}, {"address", ""}, {"is_active", 1}});
        const SqlRow row = QueryBuilder::table("branches").where("id", id).first().first();
        // Blank text, a lone space included, is stored as NULL rather than as an empty string.
        QVERIFY(row.isNull("code"));
        QVERIFY(row.isNull("phone"));
        // With an id the same call updates that branch and gives the id back instead of adding a
        // second North.
        QCOMPARE(store.createOrUpdate({{"name", "North"}, {"is_active", 0}}, id), id);
        const qint64 tea = QueryBuilder::table("products").insert({{"name", "Tea"}}).lastInsertId;
        // A single stock movement is enough to count as history and block the deletion.
        QueryBuilder::table("stock_movements").insert({{"branch_id", id}, {"product_id", tea}, {"type", "in"}, {"quantity", 1}});
        // Written out as try and catch because the error code is checked too, which the macro
        // below does not do.
        try {
            store.destroy(id);
            QFAIL("a branch with history was deleted");
        } catch (const AppError &error) {
            QCOMPARE(error.code(), QString("BRANCH_IN_USE"));
        }
        QVERIFY_THROWS_EXCEPTION(AppError, store.destroy(1));
    }
};

// No window is opened here, so a QCoreApplication is enough; QImage works without a GUI
// application.
QTEST_GUILESS_MAIN(TestAdminSettings)
#include "tst_AdminSettings.moc"
