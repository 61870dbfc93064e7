/*
 * Checks the text FailureText::forUser() gives for an exception, and what is logged on the way.
 * textForUser() takes its rows from textForUser_data() and sets the expected log behaviour before
 * the call, since QtTest matches warnings as they arrive. The other two slots check that one
 * AppError yields two texts: message() filled in English for the log, and forUser() in the current
 * locale. They all rely on the Arabic locale set once in initTestCase().
 */
#include "app/core/AppError.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"
#include "host/sql/SqlError.h"

#include <QtTest>

#include <memory>

// What a screen shows for a failure: a translated text for every kind, never a programmer's
// raw text.
class TestFailureText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Translator::instance().setLocale(QStringLiteral("ar")); }

    void textForUser_data()
    {
        // The pointer is to the base class but keeps the real exception type, which textForUser()
        // needs for its dynamic_cast.
        QTest::addColumn<std::shared_ptr<std::exception>>("error");
        QTest::addColumn<QString>("expected");
        // True only where the "unexpected failure" warning is due. The database rows hold false
        // although most of them expect a "[db]" warning, which textForUser() works out from the
        // exception type.
        QTest::addColumn<bool>("logged");
        // A database failure of the machine is logged by the data layer under "[db]".
        QTest::newRow("app error key") << std::shared_ptr<std::exception>(new AppError("Rejected Proccess", "FORBIDDEN"))
                                       << QStringLiteral("تم رفض العملية") << false;
        // 5 is SQLite's primary code for a busy database. The English text given to SqlError does
        // not reach the user.
        QTest::newRow("busy") << std::shared_ptr<std::exception>(new SqlError("database is locked", 5))
                              << QStringLiteral("قاعدة البيانات مستخدمة من برنامج آخر. يُرجى المحاولة مرة أخرى بعد قليل.") << false;
        // An extended SQLite code keeps the primary code in its low byte: 5 | (2 << 8) is 517, and
        // 517 & 0xff is 5 again. The user must get the same text as for plain busy.
        QTest::newRow("busy snapshot") << std::shared_ptr<std::exception>(new SqlError("database is locked", 5 | (2 << 8)))
                                       << QStringLiteral("قاعدة البيانات مستخدمة من برنامج آخر. يُرجى المحاولة مرة أخرى بعد قليل.") << false;
        QTest::newRow("disk full") << std::shared_ptr<std::exception>(new SqlError("database or disk is full", 13))
                                   << QStringLiteral("القرص ممتلئ، لذا تعذّر حفظ التغيير.") << false;
        QTest::newRow("read-only") << std::shared_ptr<std::exception>(new SqlError("attempt to write a readonly database", 8))
                                   << QStringLiteral("لا يمكن تعديل قاعدة البيانات: إنها للقراءة فقط.") << false;
        QTest::newRow("not a database") << std::shared_ptr<std::exception>(new SqlError("file is not a database", 26))
                                        << QStringLiteral("ملف قاعدة البيانات ليس قاعدة بيانات صالحة.") << false;
        QTest::newRow("damaged") << std::shared_ptr<std::exception>(new SqlError("database disk image is malformed", 11))
                                 << QStringLiteral("ملف قاعدة البيانات تالف.") << false;
        // 19 | (7 << 8) is 1811, SQLite's constraint failure raised by a trigger. Such a text is
        // written for the user, so it passes through unchanged and no warning is expected.
        QTest::newRow("trigger text kept") << std::shared_ptr<std::exception>(new SqlError("in use", 19 | (7 << 8)))
                                           << QStringLiteral("in use") << false;
        // A message with values (a path, a migration) is read in Arabic with its values in it.
        QTest::newRow("app error with values")
            << std::shared_ptr<std::exception>(new AppError(errorWithValues(tr_key("Migration {name} failed: {reason}"),
                                                                            {{"name", "042_tills"}, {"reason", "no such table: tills"}},
                                                                            "MIGRATION_FAILED")))
            << QStringLiteral("تعذّر تحديث قاعدة البيانات بالترحيل 042_tills: no such table: tills") << false;
        // A value that is a message of its own (a field's name, an inner refusal) is read in
        // Arabic too, inside the message around it.
        QTest::newRow("field name as a key")
            << std::shared_ptr<std::exception>(new AppError(errorWithValues(
                   tr_key("validate.required"), {{"field", messageValue(tr_key("Name"))}}, "VALIDATION")))
            << QStringLiteral("الحقل الاسم مطلوب.") << false;
        // Values nest two deep here: "Quantity" is translated first, then put into
        // validate.positive, and that sentence becomes {message} after line number 3. The plain
        // value "3" is inserted as it stands.
        QTest::newRow("inner message")
            << std::shared_ptr<std::exception>(new AppError(
                   errorWithValues(tr_key("Line {n}: {message}"),
                                   {{"n", "3"},
                                    {"message", messageValue(tr_key("validate.positive"),
                                                             {{"field", messageValue(tr_key("Quantity"))}})}},
                                   "INVALID_FIGURE")))
            << QStringLiteral("السطر 3: الكمية يجب أن يكون رقمًا أكبر من صفر.") << false;
        // A database failure carried on as an AppError keeps what the user is told of it.
        QTest::newRow("carried busy") << std::shared_ptr<std::exception>(new AppError(
                                             FailureText::carried(SqlError("database is locked", 5), "RESTORE_FAILED")))
                                      << QStringLiteral(
                                             "قاعدة البيانات مستخدمة من برنامج آخر. يُرجى المحاولة مرة أخرى بعد قليل.")
                                      << false;
        // An exception that is neither AppError nor SqlError gets the general text, and its what()
        // goes to the log instead of the screen.
        QTest::newRow("programmer error") << std::shared_ptr<std::exception>(new std::out_of_range("vector::at"))
                                          << QStringLiteral("حدث خطأ ما. يرجى المحاولة مرة أخرى.") << true;
    }

    void textForUser()
    {
        QFETCH(std::shared_ptr<std::exception>, error);
        QFETCH(QString, expected);
        QFETCH(bool, logged);
        // ignoreMessage() also demands the message: the row fails if the warning does not come
        // after this point. It must therefore stand before forUser().
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, "unexpected failure: vector::at");
        else if (dynamic_cast<const SqlError *>(error.get()) && expected != QLatin1String("in use"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[db\\] DB_")));
        else
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QCOMPARE(FailureText::forUser(*error), expected);
    }

    // The English log names inner messages by their keys, filled.
    void innerMessagesKeepTheEnglishMessage()
    {
        // The inner error keeps its key and values apart, so messageValueOf() can hand them to the
        // outer error and the same inner refusal can be read in English or Arabic.
        const AppError inner = errorWithValues(tr_key("At most {max} of {name} can be returned"),
                                               {{"max", "6"}, {"name", "Tea"}}, "RETURN_QUANTITY");
        const AppError error = errorWithValues(tr_key("Line {n}: {message}"),
                                               {{"n", "2"}, {"message", messageValueOf(inner)}}, "VALIDATION");
        QCOMPARE(error.message(), QStringLiteral("Line 2: At most 6 of Tea can be returned"));
        QCOMPARE(FailureText::forUser(error),
                 QStringLiteral("السطر 2: %1")
                     .arg(t("At most {max} of {name} can be returned", {{"max", "6"}, {"name", "Tea"}})));
    }

    // The log reads the message filled in English.
    void valuesKeepTheEnglishMessage()
    {
        const AppError error = errorWithValues(tr_key("Could not read {file}"), {{"file", "/data/db.config.json"}}, "DB_CONFIG");
        QCOMPARE(error.message(), QStringLiteral("Could not read /data/db.config.json"));
        // The path is a plain value, so it appears unchanged inside the translated sentence.
        QCOMPARE(FailureText::forUser(error), QStringLiteral("تعذّرت قراءة الملف /data/db.config.json"));
    }
};

QTEST_GUILESS_MAIN(TestFailureText)
#include "tst_FailureText.moc"
