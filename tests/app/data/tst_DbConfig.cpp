#include "app/core/AppError.h"
#include "app/data/DbConfig.h"
#include "support/TestDataDir.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

class TestDbConfig : public QObject
{
    Q_OBJECT

    static void writeRaw(const QString &text)
    {
        QFile file(DbConfig::path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    static QString readRaw()
    {
        QFile file(DbConfig::path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void missingFileIsCreatedWithTheDefaults()
    {
        TestDataDir dir;
        QFile::remove(DbConfig::path()); // the server build's test folder points at its server
        QVERIFY(!QFile::exists(DbConfig::path()));
        const QJsonObject config = DbConfig::read();
        QCOMPARE(config, DbConfig::defaults());
        QCOMPARE(config.size(), 5);
        const QString text = readRaw();
        QVERIFY(text.contains("\n    \"host\": \"localhost\""));
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object(), DbConfig::defaults());
        // The password is inside: nobody but the owner reads the file.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(DbConfig::path()) & others, QFileDevice::Permissions());
        QCOMPARE(DbConfig::buildUrl(config), "mysql://quvenda_user:quvenda8531@localhost:3306/quvenda");
    }

    void storedKeysOverTheDefaults()
    {
        TestDataDir dir;
        writeRaw(R"({"host": "backoffice"})");
        const QJsonObject config = DbConfig::read();
        QCOMPARE(config.value("host").toString(), "backoffice");
        QCOMPARE(config.value("port").toInt(), 3306);
        QCOMPARE(config.value("database").toString(), "quvenda");
        QCOMPARE(config.value("username").toString(), "quvenda_user");
        QCOMPARE(DbConfig::buildUrl(config), "mysql://quvenda_user:quvenda8531@backoffice:3306/quvenda");
        QCOMPARE(readRaw(), R"({"host": "backoffice"})"); // reading never rewrites
    }

    void url_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("redacted");
        QTest::newRow("escaped password") << R"({"username":"till","password":"p@ss/1","host":"h","port":3307,"database":"d"})"
                                          << "mysql://till:p%40ss%2F1@h:3307/d" << "mysql://till@h:3307/d";
        QTest::newRow("empty password") << R"({"username":"till","password":"","host":"h","port":3306,"database":"d"})"
                                        << "mysql://till@h:3306/d" << "mysql://till@h:3306/d";
        QTest::newRow("empty host, port 0, no database") << R"({"username":"u b","password":"x","host":"","port":0})"
                                                         << "mysql://u%20b:x@localhost:3306/quvenda"
                                                         << "mysql://u%20b@localhost:3306/quvenda";
        QTest::newRow("port as text") << R"({"username":"u","password":"x","host":"h","port":"3310","database":"d"})"
                                      << "mysql://u:x@h:3310/d" << "mysql://u@h:3310/d";
    }
    void url()
    {
        QFETCH(QString, json);
        QFETCH(QString, url);
        QFETCH(QString, redacted);
        const QJsonObject config = QJsonDocument::fromJson(json.toUtf8()).object();
        QCOMPARE(DbConfig::buildUrl(config), url);
        QCOMPARE(DbConfig::redactedUrl(config), redacted);
    }

    void writeReindentsAndReturnsTheObject()
    {
        TestDataDir dir;
        const QJsonObject written = DbConfig::writeText(R"({"host":"db","port":3307})");
        QCOMPARE(written.value("host").toString(), "db");
        QCOMPARE(readRaw(), "{\n    \"host\": \"db\",\n    \"port\": 3307\n}");
        QCOMPARE(DbConfig::readText(), readRaw());
        QCOMPARE(QFile::permissions(DbConfig::path()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        QCOMPARE(DbConfig::read().value("port").toInt(), 3307);
        QCOMPARE(DbConfig::read().value("username").toString(), "quvenda_user");
    }

    void editorNeverShowsThePassword()
    {
        TestDataDir dir;
        DbConfig::writeText(R"({"host": "db", "password": "p@ss/1"})");
        const QString masked = DbConfig::maskedText();
        QVERIFY(!masked.contains("p@ss/1"));
        QVERIFY(masked.contains(DbConfig::PasswordPlaceholder));

        // Saved with the placeholder: the stored password stays.
        DbConfig::writeEditedText(QString(masked).replace("\"db\"", "\"db2\""));
        QCOMPARE(DbConfig::read().value("host").toString(), "db2");
        QCOMPARE(DbConfig::read().value("password").toString(), "p@ss/1");

        // Replaced: the new one is stored.
        DbConfig::writeEditedText(QString(masked).replace(DbConfig::PasswordPlaceholder, "n3w"));
        QCOMPARE(DbConfig::read().value("password").toString(), "n3w");

        QVERIFY_THROWS_EXCEPTION(AppError, DbConfig::writeEditedText("{bad"));
        QCOMPARE(DbConfig::read().value("password").toString(), "n3w");
    }

    void invalidTextLeavesTheFileUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("broken") << "{bad";
        QTest::newRow("empty") << "";
        QTest::newRow("not an object") << "[1, 2]";
    }
    void invalidTextLeavesTheFileUnchanged()
    {
        QFETCH(QString, text);
        TestDataDir dir;
        const QString before = DbConfig::readText();
        try {
            DbConfig::writeText(text);
            QFAIL("invalid text was written");
        } catch (const AppError &error) {
            QCOMPARE(error.code(), "INVALID_JSON");
            QVERIFY(!error.message().isEmpty());
        }
        QCOMPARE(readRaw(), before);
    }
};

QTEST_GUILESS_MAIN(TestDbConfig)
#include "tst_DbConfig.moc"
