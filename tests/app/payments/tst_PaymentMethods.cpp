#include "LedgerFixture.h"

#include "app/i18n/Translator.h"
#include "app/rules/PaymentMethods.h"
#include "app/shell/SettingStore.h"

#include <QtTest>

class TestPaymentMethods : public QObject
{
    Q_OBJECT
private slots:
    void init() { Translator::instance().setLocale(QStringLiteral("en")); }
    void deferredIsStoredAsNull();
    void enabledAsTheSettingsSay();
    void requireKeepsTheDocumentsOwnMethod();
};

void TestPaymentMethods::deferredIsStoredAsNull()
{
    QCOMPARE(PaymentMethods::selection(QVariant()), QStringLiteral("deferred"));
    QCOMPARE(PaymentMethods::selection(QStringLiteral("card")), QStringLiteral("card"));
    QVERIFY(PaymentMethods::stored(QStringLiteral("deferred")).isNull());
    QVERIFY(PaymentMethods::stored(QString()).isNull());
    QCOMPARE(PaymentMethods::stored(QStringLiteral("cash")).toString(), QStringLiteral("cash"));
    QCOMPARE(PaymentMethods::label(QStringLiteral("transfer")), QStringLiteral("Transfer"));
    QCOMPARE(PaymentMethods::label(QString()), QStringLiteral("-"));
}

void TestPaymentMethods::enabledAsTheSettingsSay()
{
    LedgerFixture fx;
    SettingStore &settings = fx.session->settings();
    settings.load();
    settings.set("allow_payment_cash", false);
    settings.set("allow_payment_deferred", true);
    QCOMPARE(PaymentMethods::enabled(settings), (QStringList{"card", "transfer", "deferred"}));
    QCOMPARE(PaymentMethods::enabledPaying(settings), (QStringList{"card", "transfer"}));
    QVERIFY(!PaymentMethods::isEnabled(settings, QStringLiteral("cash")));
    QVERIFY(!PaymentMethods::isEnabled(settings, QStringLiteral("bitcoin")));
}

void TestPaymentMethods::requireKeepsTheDocumentsOwnMethod()
{
    const QStringList allowed{"cash"};
    QCOMPARE(PaymentMethods::require(allowed, QStringLiteral("cash")).toString(), QStringLiteral("cash"));
    QVERIFY_THROWS_EXCEPTION(AppError, PaymentMethods::require(allowed, QStringLiteral("card")));
    QCOMPARE(PaymentMethods::require(allowed, QStringLiteral("card"), QStringLiteral("card")).toString(), QStringLiteral("card"));
    QVERIFY(PaymentMethods::require(allowed, QString(), QStringLiteral("deferred")).isNull());
    // An unknown word is never a method, whatever the document says.
    QVERIFY_THROWS_EXCEPTION(AppError, PaymentMethods::require(allowed, QStringLiteral("bitcoin"), QStringLiteral("bitcoin")));
}

QTEST_GUILESS_MAIN(TestPaymentMethods)
#include "tst_PaymentMethods.moc"
