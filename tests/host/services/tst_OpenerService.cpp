#include "host/config/AppConfig.h"
#include "host/services/FsService.h"
#include "host/services/OpenerService.h"

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QtTest>

// The system's handlers are replaced by recorders for every scheme the test uses, so
// nothing is launched and a refused URL is seen not to reach the system at all.
class tst_OpenerService : public QObject
{
    Q_OBJECT

public slots:
    void record(const QUrl &url) { m_opened << url; }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { m_opened.clear(); }
    void openUrl_data();
    void openUrl();
    void revealStaysInTheFileScope();

private:
    const QStringList m_schemes{"mailto", "tel", "http", "https", "file", "ftp", "javascript", "smb", "data", "qrc"};
    QList<QUrl> m_opened;
};

void tst_OpenerService::initTestCase()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "record");
}

void tst_OpenerService::cleanupTestCase()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void tst_OpenerService::openUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    QTest::newRow("mailto") << "mailto:shop@example.com" << true;
    QTest::newRow("tel") << "tel:+966500000000" << true;
    QTest::newRow("http") << "http://example.com/" << true;
    QTest::newRow("https") << "https://wa.me/966500000000" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://example.com/" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("file of the data folder") << "file:///root/.local/share/com.qx.quvenda/quvenda.db" << false;
    QTest::newRow("ftp") << "ftp://example.com/" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("smb") << "smb://server/share" << false;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
    QTest::newRow("qrc") << "qrc:/app-icons/blue.png" << false;
    QTest::newRow("no scheme") << "example.com" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_OpenerService::openUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);
    QTemporaryDir temp;
    const FsService files(AppConfig::get(), temp.path());
    const OpenerService opener(AppConfig::get(), files);
    const QString error = opener.openUrl(QUrl(url));
    if (opened) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(m_opened, QList<QUrl>{QUrl(url)});
    } else {
        QVERIFY(error.startsWith("Not allowed to open"));
        QVERIFY(m_opened.isEmpty());
    }
}

void tst_OpenerService::revealStaysInTheFileScope()
{
    QTemporaryDir temp;
    const QString root = temp.filePath("data");
    QVERIFY(QDir().mkpath(root + "/exports"));
    QFile file(root + "/exports/report.xlsx");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const FsService files(AppConfig::get(), root);
    const OpenerService opener(AppConfig::get(), files);

    QCOMPARE(opener.revealItemInDir({"/etc/passwd"}), QString("Not allowed to reveal /etc/passwd"));
    QCOMPARE(opener.revealItemInDir({file.fileName(), root + "/../x"}), "Not allowed to reveal " + root + "/../x");
    QVERIFY(m_opened.isEmpty());
    QVERIFY(!opener.revealItemInDir({}).isEmpty());

    QCOMPARE(opener.revealItemInDir({file.fileName()}), QString());
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(root + "/exports")});
}

QTEST_MAIN(tst_OpenerService)
#include "tst_OpenerService.moc"
