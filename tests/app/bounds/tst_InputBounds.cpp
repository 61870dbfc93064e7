#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// Files from outside are read in memory bounded by what the program lets a file hold, not by
// what the file asks for: crafted workbooks and backups are refused in the user's words
// under 200 MiB, while the program's own export of a large catalogue still reads whole. Each
// case runs in a process of its own, whose peak resident size is its own.
class TestInputBounds : public QObject
{
    Q_OBJECT

private slots:
    void readInBoundedMemory_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("16,384 headers over 2,000 one-cell rows") << "wide-workbook" << "OK" << 2000;
        QTest::newRow("19.6 million short rows") << "long-workbook" << "XLSX_TOO_MANY_ROWS" << 0;
        QTest::newRow("a backup row of 64 keys of 16 MiB") << "many-keys-backup" << "BACKUP_COLUMN" << 0;
        QTest::newRow("the export of 150,000 products") << "exported-catalogue" << "OK" << 150000;
    }
    void readInBoundedMemory()
    {
        QFETCH(QString, which);
        QFETCH(QString, answer);
        QFETCH(int, rows);
        QProcess probe;
        probe.start(QStringLiteral(QUVENDA_INPUT_BOUNDS_PROBE), {which});
        QVERIFY(probe.waitForFinished(240000));
        const QString output = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
        const QRegularExpressionMatch result =
            QRegularExpression(QStringLiteral("^answer=(\\S+) rows=(\\d+) peak=(\\d+)$")).match(output);
        QVERIFY2(result.hasMatch(), qPrintable(output + QString::fromUtf8(probe.readAllStandardError())));
        qInfo("%s: %s", qPrintable(which), qPrintable(output));
        QCOMPARE(result.captured(1), answer);
        QCOMPARE(result.captured(2).toInt(), rows);
        if (which != QLatin1String("exported-catalogue"))
            QVERIFY2(result.captured(3).toInt() < 200, qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestInputBounds)
#include "tst_InputBounds.moc"
