// Two tills selling at once on one database: two processes, so two connections, each
// completing its sales through the real checkout. Every sale must land, numbered 1..N with
// no gap and no number twice, on SQLite and on a MariaDB server alike.
#include "SaleFixture.h"

#include "app/pos/SaleCheckout.h"
#include "host/config/AppPaths.h"

#include <QProcess>
#include <QtTest>

namespace {

constexpr int TillSales = 200;

// One till of a second program: signs in as the shop's administrator and sells one cake a
// sale, as fast as it can.
int runTill(const QString &configDir, const QString &dataDir, qint64 productId)
{
    AppPaths::overrideRoots(configDir, dataDir);
    int completed = 0;
    try {
        PageSession session;
        session.openDatabase();
        session.settings().load();
        session.auth().login(QStringLiteral("admin"), QStringLiteral("secret1"));
        Cart cart(CartSettings::fromStore(session.settings()));
        for (int i = 0; i < TillSales; ++i) {
            cart.addToCart(SaleFixture::product(productId));
            cart.pos().paidAmount = 5;
            SaleCheckout::complete(cart, CheckoutContext::fromSession(session));
            ++completed;
        }
    } catch (const std::exception &error) {
        fprintf(stderr, "till failed after %d sales: %s\n", completed, error.what());
        return 1;
    }
    QueryBuilder::close();
    return 0;
}

} // namespace

class TestTwoTills : public QObject
{
    Q_OBJECT

private slots:
    void everySaleOfBothTillsIsNumberedOnce()
    {
        SaleFixture fx;
        const qint64 cake = fx.addProduct(QStringLiteral("Cake"), 5, 2, 0);
        const QString configDir = AppPaths::configDir();
        const QString dataDir = AppPaths::localDataDir();
        QueryBuilder::close();

        QList<QProcess *> tills;
        for (int i = 0; i < 2; ++i) {
            auto *till = new QProcess(this);
            till->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            till->start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--till"), configDir, dataDir, QString::number(cake)});
            tills.append(till);
        }
        for (QProcess *till : tills) {
            QVERIFY(till->waitForFinished(240'000));
            QCOMPARE(till->exitStatus(), QProcess::NormalExit);
            QCOMPARE(till->exitCode(), 0);
        }

        const SqlRows rows = QueryBuilder::table(QStringLiteral("sales"))
                                 .select({QStringLiteral("invoice_number")})
                                 .orderByAsc(QStringLiteral("invoice_number"))
                                 .get();
        QCOMPARE(rows.size(), 2 * TillSales);
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows.at(i).toInt(QStringLiteral("invoice_number")), i + 1);
        QCOMPARE(QueryBuilder::table(QStringLiteral("sale_items")).count(), qint64(2 * TillSales));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--till") == 0)
        return runTill(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       QByteArray(argv[4]).toLongLong());
    TestTwoTills test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TwoTills.moc"
