#include "host/sql/SqlRow.h"
#include "host/sql/SqliteConnection.h"
#include "host/sql/WholeNumber.h"

#include <QtTest>

// Rows as a real SQLite file returns them: every reader on every stored type, on NULL and on
// a column the row does not have (read as a shop's build reads it, and as checked reads report it).
class TestSqlRow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SqliteConnection> m_db;
    SqlRow m_row;

private slots:
    void initTestCase()
    {
        m_db = SqliteConnection::openFile(m_dir.filePath("rows.db"));
        m_db->executeScript("CREATE TABLE v (whole INTEGER, real REAL, numeric_text TEXT, word TEXT, empty TEXT, "
                            "bytes BLOB, unset TEXT);"
                            "INSERT INTO v VALUES (42, 2.5, '12.5', 'abc', '', x'00ff', NULL)");
        m_row = m_db->select("SELECT * FROM v").first();
    }

    void readers_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("null");
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<QString>("asText");
        // The fallback of the number readers is -1 throughout.
        QTest::newRow("integer") << "whole" << true << false << qint64(42) << 42.0 << "42";
        QTest::newRow("real") << "real" << true << false << qint64(2) << 2.5 << "2.5";
        QTest::newRow("numeric text") << "numeric_text" << true << false << qint64(12) << 12.5 << "12.5";
        QTest::newRow("word") << "word" << true << false << qint64(-1) << -1.0 << "abc";
        QTest::newRow("empty text is no null") << "empty" << true << false << qint64(-1) << -1.0 << "";
        QTest::newRow("null") << "unset" << true << true << qint64(-1) << -1.0 << QString();
        QTest::newRow("absent column") << "missing" << false << true << qint64(-1) << -1.0 << QString();
        QTest::newRow("name in another case") << "WHOLE" << false << true << qint64(-1) << -1.0 << QString();
    }
    void readers()
    {
        QFETCH(QString, column);
        QFETCH(bool, present);
        QFETCH(bool, null);
        QFETCH(qint64, asInt);
        QFETCH(double, asDouble);
        QFETCH(QString, asText);
        // A shop's build reads an absent column as null; the checked reads of tests would stop.
        const bool checked = SqlRow::checkedReads();
        SqlRow::setCheckedReads(false);
        const auto restore = qScopeGuard([checked] { SqlRow::setCheckedReads(checked); });
        QCOMPARE(m_row.optional(column).isValid(), present && !null);
        QCOMPARE(m_row.optionalText(column), asText);
        QCOMPARE(m_row.contains(column), present);
        QCOMPARE(m_row.value(column).isValid(), present && !null);
        QCOMPARE(m_row.isNull(column), null);
        if (column != QLatin1String("real")) // how a real rounds to an integer is QVariant's affair
            QCOMPARE(m_row.toInt(column, -1), asInt);
        QCOMPARE(m_row.toDouble(column, -1), asDouble);
        QCOMPARE(m_row.text(column), asText);
        QCOMPARE(m_row.text(column).isNull(), asText.isNull());
    }

    // With checked reads on, reading a column the row lacks reports the column and the statement
    // (a misspelt name); an optional read, a present column and a row from no statement do not.
    void checkedReadsReportAColumnTheRowLacks_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("reported");
        QTest::newRow("misspelt name") << "wohle" << "wohle";
        QTest::newRow("another case") << "WHOLE" << "WHOLE";
        QTest::newRow("present column") << "whole" << QString();
        QTest::newRow("optional read") << "optional:missing" << QString();
        QTest::newRow("empty row") << "empty-row:whole" << QString();
    }
    void checkedReadsReportAColumnTheRowLacks()
    {
        QFETCH(QString, read);
        QFETCH(QString, reported);
        static QString column;
        static QString statement;
        column.clear();
        statement.clear();
        const bool checked = SqlRow::checkedReads();
        SqlRow::setCheckedReads(true);
        const SqlRow::MissHandler before = SqlRow::setMissHandler([](const QString &name, const SqlRowShape *shape) {
            column = name;
            statement = shape ? shape->statement : QString();
        });
        const auto restore = qScopeGuard([checked, before] {
            SqlRow::setCheckedReads(checked);
            SqlRow::setMissHandler(before);
        });
        if (read.startsWith(QLatin1String("optional:")))
            QVERIFY(!m_row.optional(read.mid(9)).isValid());
        else if (read.startsWith(QLatin1String("empty-row:")))
            QCOMPARE(SqlRow().toInt(read.mid(10), -1), qint64(-1));
        else
            m_row.toInt(read);
        QCOMPARE(column, reported);
        QCOMPARE(statement, reported.isEmpty() ? QString() : QStringLiteral("SELECT * FROM v"));
    }

    void keepsStoredTypes()
    {
        QCOMPARE(m_row.value("whole").typeId(), int(QMetaType::LongLong));
        QCOMPARE(m_row.value("real").typeId(), int(QMetaType::Double));
        QCOMPARE(m_row.value("word").typeId(), int(QMetaType::QString));
        QCOMPARE(m_row.value("bytes").toByteArray(), QByteArray("\x00\xff", 2));
        QVERIFY(!m_row.toBool("unset"));
        QVERIFY(m_row.toBool("whole"));
    }

    // A row wider than the scan limit finds its columns through the shared index; a repeated
    // name finds its last column in both kinds of row.
    void findsColumnsInWideAndNarrowRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 4;
        QTest::newRow("wide") << 40;
    }
    void findsColumnsInWideAndNarrowRows()
    {
        QFETCH(int, width);
        QStringList columns;
        for (int i = 0; i < width; ++i)
            columns << QStringLiteral("%1 AS c%2").arg(i).arg(i);
        columns << QStringLiteral("'last' AS c1");
        const SqlRow row = m_db->select("SELECT " + columns.join(", ")).first();
        QCOMPARE(row.size(), width + 1);
        QCOMPARE(row.toInt("c0"), 0);
        QCOMPARE(row.toInt(QStringLiteral("c%1").arg(width - 1)), width - 1);
        QCOMPARE(row.text("c1"), QStringLiteral("last"));
        QVERIFY(!row.contains("c"));
        QVERIFY(!row.contains(QStringLiteral("c%1").arg(width)));
    }

    // A stored value past the 64-bit range, or no number at all, has no integer: it reads as
    // not a number (the fallback), stored as a real, a text or a blob; the edges of the range
    // still read as themselves.
    void integerReadsOfValuesPastTheRange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("asInt");
        QTest::newRow("real 1e300") << "1e300" << qint64(-1);
        QTest::newRow("real -1e300") << "-1e300" << qint64(-1);
        QTest::newRow("real 2^63") << "9223372036854775808.0" << qint64(-1);
        QTest::newRow("real -2^63") << "-9223372036854775808.0" << std::numeric_limits<qint64>::min();
        QTest::newRow("text inf") << "'inf'" << qint64(-1);
        QTest::newRow("text -inf") << "'-inf'" << qint64(-1);
        QTest::newRow("text nan") << "'nan'" << qint64(-1);
        QTest::newRow("text 1e300") << "'1e300'" << qint64(-1);
        QTest::newRow("text 2^63") << "'9223372036854775808'" << qint64(-1);
        QTest::newRow("text largest") << "'9223372036854775807'" << std::numeric_limits<qint64>::max();
        QTest::newRow("text 1e18") << "'1e18'" << qint64(1000000000000000000);
        QTest::newRow("blob 1e300") << "CAST('1e300' AS BLOB)" << qint64(-1);
        QTest::newRow("blob inf") << "CAST('inf' AS BLOB)" << qint64(-1);
        QTest::newRow("blob 12") << "CAST('12' AS BLOB)" << qint64(12);
    }
    void integerReadsOfValuesPastTheRange()
    {
        QFETCH(QString, stored);
        QFETCH(qint64, asInt);
        const SqlRow row = m_db->select("SELECT " + stored + " AS v").first();
        QCOMPARE(row.toInt("v", -1), asInt);
        QCOMPARE(row.toInt(0, -1), asInt);
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<qint64>("asInt");
        QTest::newRow("zero") << 0.0 << true << qint64(0);
        QTest::newRow("negative zero") << -0.0 << true << qint64(0);
        QTest::newRow("fraction truncated") << -2.9 << true << qint64(-2);
        QTest::newRow("-2^63") << -0x1p63 << true << std::numeric_limits<qint64>::min();
        QTest::newRow("below 2^63") << 0x1.fffffffffffffp62 << true << qint64(0x7ffffffffffffc00);
        QTest::newRow("2^63") << 0x1p63 << false << qint64(0);
        QTest::newRow("below -2^63") << -0x1.0000000000001p63 << false << qint64(0);
        QTest::newRow("1e300") << 1e300 << false << qint64(0);
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << qint64(0);
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity() << false << qint64(0);
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << qint64(0);
    }
    void wholeNumbers()
    {
        QFETCH(double, value);
        QFETCH(bool, whole);
        QFETCH(qint64, asInt);
        QCOMPARE(wholenumber::fits(value), whole);
        const std::optional<qint64> read = wholenumber::of(value);
        QCOMPARE(read.has_value(), whole);
        if (whole)
            QCOMPARE(*read, asInt);
    }

    // A row made with fewer values than its shape names answers an absent value instead of
    // reading past its end.
    void aShortRowHasNoValueBeyondItsEnd()
    {
        const SqlRow row(std::make_shared<SqlRowShape>(QStringList{"a", "b"}), {QVariant(qint64(1))});
        QCOMPARE(row.toInt("a"), 1);
        QVERIFY(!row.value("b").isValid());
        QCOMPARE(row.toInt("b", 7), 7);
        QVERIFY(!SqlRow().value("a").isValid());
    }
};

QTEST_GUILESS_MAIN(TestSqlRow)
#include "tst_SqlRow.moc"
