#include "app/core/AppError.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/QueryBuilder.h"
#include "app/data/StoredEnums.h"
#include "app/data/TakenNumber.h"
#include "host/sql/SqlError.h"
#include "support/TestDataDir.h"

#include <QJsonDocument>
#include <QtConcurrent>
#include <QtTest>

namespace {

class FixedSettings : public NumberSettings
{
public:
    QJsonObject prefixes;
    std::optional<double> pad;
    bool unreadable = false;

    QJsonObject numberPrefixes() const override
    {
        if (unreadable)
            throw AppError("settings not loaded");
        return prefixes;
    }
    std::optional<double> numberPadStart() const override
    {
        if (unreadable)
            throw AppError("settings not loaded");
        return pad;
    }
};

} // namespace

class TestDocumentNumbers : public QObject
{
    Q_OBJECT

    FixedSettings m_settings;

private slots:
    void init()
    {
        m_settings = FixedSettings();
        numbering::setNumberSettings(&m_settings);
    }
    void cleanup() { numbering::setNumberSettings(nullptr); }

    void formats_data()
    {
        QTest::addColumn<QByteArray>("prefixes");
        QTest::addColumn<QVariant>("pad");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("customer");

        QTest::newRow("defaults") << QByteArray("{}") << QVariant() << false << QVariant(42) << "INV-00042"
                                  << "CUS-00042";
        QTest::newRow("pad 0") << QByteArray("{}") << QVariant(0.0) << false << QVariant(42) << "INV-42" << "CUS-42";
        QTest::newRow("longer number is never cut")
            << QByteArray("{}") << QVariant(3.0) << false << QVariant(12345) << "INV-12345" << "CUS-12345";
        QTest::newRow("empty prefix for one kind")
            << QByteArray(R"({"invoice": ""})") << QVariant() << false << QVariant(7) << "00007" << "CUS-00007";
        QTest::newRow("custom prefix")
            << QByteArray(R"({"invoice": "F"})") << QVariant(2.0) << false << QVariant(7) << "F07" << "CUS-07";
        QTest::newRow("null prefix falls back")
            << QByteArray(R"({"invoice": null})") << QVariant() << false << QVariant(7) << "INV-00007" << "CUS-00007";
        QTest::newRow("unreadable settings give defaults")
            << QByteArray(R"({"invoice": "X"})") << QVariant(1.0) << true << QVariant(7) << "INV-00007" << "CUS-00007";
        QTest::newRow("missing number gives the bare prefix")
            << QByteArray("{}") << QVariant() << false << QVariant() << "INV-" << "CUS-";
        QTest::newRow("empty text is missing")
            << QByteArray("{}") << QVariant() << false << QVariant(QString()) << "INV-" << "CUS-";
        QTest::newRow("stored as real")
            << QByteArray("{}") << QVariant() << false << QVariant(42.0) << "INV-00042" << "CUS-00042";
    }
    void formats()
    {
        QFETCH(QByteArray, prefixes);
        QFETCH(QVariant, pad);
        QFETCH(bool, unreadable);
        QFETCH(QVariant, number);
        QFETCH(QString, invoice);
        QFETCH(QString, customer);
        m_settings.prefixes = QJsonDocument::fromJson(prefixes).object();
        if (pad.isValid())
            m_settings.pad = pad.toDouble();
        m_settings.unreadable = unreadable;
        QCOMPARE(numbering::formatInvoiceNumber(number), invoice);
        QCOMPARE(numbering::formatContactNumber(ContactType::Customer, number), customer);
    }

    void everyKindHasItsDefaultPrefix()
    {
        QCOMPARE(numbering::formatSaleReturnNumber(1), QStringLiteral("SRN-00001"));
        QCOMPARE(numbering::formatPurchaseNumber(1), QStringLiteral("PUR-00001"));
        QCOMPARE(numbering::formatPurchaseReturnNumber(1), QStringLiteral("PRN-00001"));
        QCOMPARE(numbering::formatSupplierNumber(1), QStringLiteral("SUP-00001"));
        QCOMPARE(numbering::formatDeliveryNumber(1), QStringLiteral("DLV-00001"));
        QCOMPARE(numbering::formatMarketerNumber(1), QStringLiteral("MKR-00001"));
        QCOMPARE(numbering::formatPartnerNumber(1), QStringLiteral("PTR-00001"));
        QCOMPARE(numbering::formatExpenseNumber(1), QStringLiteral("EXP-00001"));
        QCOMPARE(numbering::formatShiftNumber(1), QStringLiteral("SFT-00001"));
        QCOMPARE(numbering::formatVoucherNumber(1), QStringLiteral("VCH-00001"));
        QCOMPARE(numbering::numberPrefix("unknown"), QString());
    }

    void purchasesShowTheSuppliersNumber()
    {
        QCOMPARE(numbering::purchaseReference(QStringLiteral("A-77/x"), 9), QStringLiteral("A-77/x"));
        QCOMPARE(numbering::purchaseReference(QVariant(), 9), QStringLiteral("PUR-00009"));
        QCOMPARE(numbering::purchaseReference(QString(), 9), QStringLiteral("PUR-00009"));
    }

    void allocatesLargestPlusOneInsideTheWritersTransaction()
    {
        TestDataDir dir;
        auto db = QueryBuilder::open();
        db->execute(TestDataDir::tableSql(
            "CREATE TABLE sales (id INTEGER PRIMARY KEY, branch_id INTEGER, invoice_number INTEGER UNIQUE)"));
        db->execute(TestDataDir::tableSql("CREATE TABLE contacts (id INTEGER PRIMARY KEY, type TEXT, contact_number INTEGER,"
                                          " UNIQUE (type, contact_number))"));

        QVERIFY_THROWS_EXCEPTION(AppError, numbering::allocateNumber("invoice"));

        // The first customer is number 1 even when suppliers exist.
        db->execute("INSERT INTO contacts (type, contact_number) VALUES ('supplier', 1), ('supplier', 2)");
        QCOMPARE(QueryBuilder::transaction([](QueuedConnection &) {
                     return numbering::allocateContactNumber(ContactType::Customer);
                 }),
                 1);

        // Numbers run across branches; deleting the highest frees it again.
        db->execute("INSERT INTO sales (branch_id, invoice_number) VALUES (1, 1), (1, 2), (2, 3)");
        const auto next = [] {
            return QueryBuilder::transaction([](QueuedConnection &) { return numbering::allocateNumber("invoice"); });
        };
        QCOMPARE(next(), 4);
        db->execute("DELETE FROM sales WHERE invoice_number = 3");
        QCOMPARE(next(), 3);
    }

    // Only a refused number makes a writer run its transaction again: any other duplicate
    // would be refused again.
    void aTakenNumberIsToldFromOtherDuplicates()
    {
        TestDataDir dir;
        auto db = QueryBuilder::open();
        db->execute(TestDataDir::tableSql(
            "CREATE TABLE sales (id INTEGER PRIMARY KEY, invoice_number INTEGER UNIQUE, note TEXT UNIQUE)"));
        db->execute(TestDataDir::tableSql("CREATE TABLE contacts (id INTEGER PRIMARY KEY, type TEXT, contact_number INTEGER,"
                                          " name TEXT UNIQUE, CONSTRAINT uq_contacts_type_number UNIQUE (type, contact_number))"));
        db->execute("INSERT INTO sales (invoice_number, note) VALUES (1, 'a')");
        db->execute("INSERT INTO contacts (type, contact_number, name) VALUES ('customer', 1, 'Huda')");
        const auto taken = [&](const char *sql) {
            try {
                db->execute(QString::fromLatin1(sql));
            } catch (const SqlError &error) {
                return numbering::isTakenNumber(error);
            }
            return false;
        };
        QVERIFY(taken("INSERT INTO sales (invoice_number, note) VALUES (1, 'b')"));
        QVERIFY(!taken("INSERT INTO sales (invoice_number, note) VALUES (2, 'a')"));
        QVERIFY(taken("INSERT INTO contacts (type, contact_number, name) VALUES ('customer', 1, 'Salem')"));
        QVERIFY(!taken("INSERT INTO contacts (type, contact_number, name) VALUES ('customer', 2, 'Huda')"));
    }

    void concurrentWritersNeverShareANumber()
    {
        TestDataDir dir;
        QueryBuilder::open()->execute(
            TestDataDir::tableSql("CREATE TABLE sales (id INTEGER PRIMARY KEY, invoice_number INTEGER NOT NULL UNIQUE)"));
        QList<QFuture<void>> writers;
        for (int w = 0; w < 4; ++w) {
            writers.append(QtConcurrent::run([] {
                for (int i = 0; i < 25; ++i) {
                    QueryBuilder::transaction([](QueuedConnection &) {
                        const qint64 number = numbering::allocateNumber("invoice");
                        QueryBuilder::table("sales").insert({{"invoice_number", number}});
                    });
                }
            }));
        }
        for (auto &writer : writers)
            writer.waitForFinished(); // a duplicate would have thrown out of a writer
        QCOMPARE(QueryBuilder::table("sales").count(), 100);
        QCOMPARE(QueryBuilder::table("sales").max("invoice_number").toLongLong(), 100);
    }
};

QTEST_GUILESS_MAIN(TestDocumentNumbers)
#include "tst_DocumentNumbers.moc"
