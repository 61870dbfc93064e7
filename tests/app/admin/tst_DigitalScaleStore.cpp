/*
 * Follows the scales from the form to the till. ScaleFormRules is tested on plain maps, then
 * DigitalScaleStore on a real database, where it trims, checks for duplicates within the active
 * branch and asks for the right to write. Finally the active scales are handed to
 * ScaleBarcodeParser, and the product code it reads is looked up with SaleLookup.
 */
#include "support/ShellFixture.h"

#include "app/admin/DigitalScaleStore.h"
#include "app/admin/ScaleFormRules.h"
#include "app/core/AppError.h"
#include "app/pos/DigitalScale.h"
#include "app/pos/SaleLookup.h"
#include "app/pos/ScaleBarcodeParser.h"
#include "app/shell/BranchStore.h"

#include <QtTest>

namespace {

// A form that passes every rule, so a test can spoil one field and be sure of the cause. The
// prefix is a QVariant so that a test can pass it in untrimmed or malformed.
QVariantMap scaleForm(const QString &name, const QVariant &prefix)
{
    return {{"name", name},         {"prefix", prefix},         {"value_type", "weight"}, {"decimal_places", 3},
            {"product_code_length", 5}, {"value_length", 5}, {"is_active", 1}};
}

// Gives the error as code and field, such as VALIDATION:prefix, or an empty string when the form
// is accepted. An accepted form is really saved, so its row stays for the checks that follow.
QString refusal(DigitalScaleStore &store, const QVariantMap &form)
{
    try {
        store.createOrUpdate(form);
    } catch (const AppError &error) {
        return error.code() + ":" + error.details().toObject().value("field").toString();
    }
    return {};
}

} // namespace

// The scales of a branch: the form rules, uniqueness within the branch, and a label read
// with the active scales the till decodes with.
class TestDigitalScaleStore : public QObject
{
    Q_OBJECT

private slots:
    // An empty key means that the value is accepted. Zero shows the difference between the fields:
    // it is refused as a length but allowed as a number of decimal places.
    void formRules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("key");
        QTest::newRow("prefix with a letter") << "prefix" << QVariant("2A") << "validate.digits";
        QTest::newRow("blank prefix") << "prefix" << QVariant("  ") << "validate.required";
        QTest::newRow("code length 0") << "product_code_length" << QVariant(0) << "validate.positive";
        QTest::newRow("code length 2.5") << "product_code_length" << QVariant(2.5) << "validate.positive";
        QTest::newRow("value length text") << "value_length" << QVariant("five") << "validate.positive";
        QTest::newRow("decimal places -1") << "decimal_places" << QVariant(-1) << "validate.numeric";
        QTest::newRow("decimal places 0") << "decimal_places" << QVariant(0) << "";
        QTest::newRow("padded prefix") << "prefix" << QVariant(" 21 ") << "";
    }

    void formRules()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, key);
        // Starts from a valid form and replaces a single field, which is why exactly one error is
        // expected and it has to name that field.
        QVariantMap form = scaleForm("Deli", "20");
        form.insert(field, value);
        const FieldErrors errors = ScaleFormRules::check(form);
        if (key.isEmpty()) {
            QVERIFY(errors.isEmpty());
        } else {
            QCOMPARE(errors.size(), 1);
            QCOMPARE(errors.first().field, field);
            QCOMPARE(errors.first().key, key);
        }
    }

    void prefixTrimmedAndUniqueWithinTheBranch()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        const qint64 second = QueryBuilder::table("branches").insert({{"name", "Second"}}).lastInsertId;
        DigitalScaleStore store(*fixture.session);
        const qint64 id = store.createOrUpdate(scaleForm("Deli", " 21 "));
        QCOMPARE(QueryBuilder::table("digital_scales").where("id", id).first().first().text("prefix"), QString("21"));
        // Clashes only because the first prefix was trimmed from " 21 " to 21 before it was
        // stored.
        QCOMPARE(refusal(store, scaleForm("Butcher", "21")), QString("VALIDATION:prefix"));
        // The prefix 22 is free, so the refusal can only come from the name, which is compared
        // without regard to case.
        QCOMPARE(refusal(store, scaleForm("deli", "22")), QString("VALIDATION:name"));
        QCOMPARE(refusal(store, scaleForm("Fruit", "2A")), QString("VALIDATION:prefix"));
        // Editing a scale with its own name and prefix is accepted.
        QCOMPARE(store.createOrUpdate(scaleForm("Deli", "21"), id), id);

        fixture.session->branches().setActive(second);
        // The same name and prefix are free in another branch. The call also saves the scale, and
        // the counts below rely on that one row.
        QCOMPARE(refusal(store, scaleForm("Deli", "21")), QString());
        store.paginate();
        QCOMPARE(store.total().value_or(-1), qint64(1));
        QCOMPARE(QueryBuilder::table("digital_scales").where("branch_id", second).count(), qint64(1));
    }

    void labelReadWithTheActiveScales()
    {
        ShellFixture fixture;
        fixture.signInAdmin();
        // The sku is the five digits that the labels below carry as their product code.
        const qint64 cheese = QueryBuilder::table("products").insert({{"name", "Cheese"}, {"sku", "12345"}}).lastInsertId;
        DigitalScaleStore store(*fixture.session);
        store.createOrUpdate(scaleForm("Deli", "20"));
        QVariantMap off = scaleForm("Old", "29");
        // Switched off, so neither the store's active list nor the till's own loader may return
        // this scale.
        off.insert("is_active", 0);
        store.createOrUpdate(off);

        QList<DigitalScale> scales;
        for (const SqlRow &row : store.listActive())
            scales.append(DigitalScale::fromRow(row));
        QCOMPARE(scales.size(), 1);
        QCOMPARE(DigitalScale::loadForActiveBranch().size(), 1);
        // 201234501250 splits into the prefix 20, the code 12345 and the value 01250; with three
        // decimal places, 1250 / 1000 gives 1.25. The second label has a thirteenth digit at the
        // end, which must not change the result.
        for (const QString &code : {QStringLiteral("201234501250"), QStringLiteral("2012345012507")}) {
            const std::optional<ScaleBarcode> label = ScaleBarcodeParser::parse(code, scales);
            QVERIFY(label);
            QCOMPARE(label->productCode, QString("12345"));
            QCOMPARE(label->value, 1.25);
            const std::optional<SaleProduct> product = SaleLookup::findByCode(label->productCode);
            QVERIFY(product);
            QCOMPARE(product->id, cheese);
        }
        // The prefix 29 belongs to the scale that is switched off, so the label is not recognised
        // at all.
        QVERIFY(!ScaleBarcodeParser::parse("291234501250", scales));
    }

    void writesNeedTheRight()
    {
        ShellFixture fixture;
        fixture.signInCashier({"digital_scales.list"});
        DigitalScaleStore store(*fixture.session);
        // A refusal for lack of rights names no field, so nothing follows the colon. The count
        // below shows that no row was written before it.
        QCOMPARE(refusal(store, scaleForm("Deli", "20")), QString("FORBIDDEN:"));
        QCOMPARE(QueryBuilder::table("digital_scales").count(), qint64(0));
    }
};

// Stores, rules and parser need no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestDigitalScaleStore)
#include "tst_DigitalScaleStore.moc"
