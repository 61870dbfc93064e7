/*
 * Tests the lookup of interface texts and the state of the Arabic and English tables behind it.
 * The lookup tests go through t() after setting the locale on the shared Translator, while the
 * table tests read the JSON files, the loaded tables and the source tree directly. literal()
 * undoes escapes for both the source scan and the JSON check, so keys from either side compare as
 * plain text. Because the Translator is shared, cleanup() puts the locale back after each test.
 */
#include "app/i18n/Translator.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Turns the inside of a quoted literal into its text: \n and \t become newline and tab, and any
// other escaped character stands for itself, so \" gives a bare quote. A lone backslash at the
// very end is kept.
QString literal(const QString &escaped)
{
    QString text;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped.at(i) == QLatin1Char('\\') && i + 1 < escaped.size()) {
            // Stepping over the escaped character here keeps it from being read again. Two
            // backslashes followed by n give one backslash and an n, not a newline.
            const QChar next = escaped.at(++i);
            text += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('t') ? QChar('\t') : next;
        } else {
            text += escaped.at(i);
        }
    }
    return text;
}

// Every key passed as a literal to t(...), or marked with tr_key(...) where a table or a
// variable holds it, anywhere in the source tree.
QMap<QString, QString> keysUsedInCode()
{
    // The lookbehind rejects names that merely end in t, such as print(, and calls through a dot,
    // an arrow or a scope. The group captures a whole run of literals, with or without a string
    // wrapper around them. A call given a variable does not match, which is why such keys need
    // tr_key().
    static const QRegularExpression call(QString::fromLatin1(
        "(?<![A-Za-z0-9_.>:])(?:t|tr_key)\\(\\s*(?:QStringLiteral\\(|QLatin1String\\(|QString\\(|u)?((?:\"(?:[^\"\\\\]|\\\\.)*\"\\s*)+)"));
    // Adjacent literals ("a" "b") are one key.
    static const QRegularExpression piece(QString::fromLatin1("\"((?:[^\"\\\\]|\\\\.)*)\""));
    // A map keeps the keys sorted, so the failure message does not depend on the order in which
    // files are visited.
    QMap<QString, QString> keys; // key -> first file using it
    QDirIterator files(QStringLiteral(QUVENDA_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = call.globalMatch(text);
        while (matches.hasNext()) {
            QString key;
            auto pieces = piece.globalMatch(matches.next().captured(1));
            while (pieces.hasNext())
                key += literal(pieces.next().captured(1));
            // Cutting the source directory and its slash off the path leaves something like
            // "src/app/x.cpp" for the report.
            if (!keys.contains(key))
                keys.insert(key, path.mid(QStringLiteral(QUVENDA_SOURCE_DIR).size() + 1));
        }
    }
    return keys;
}

// Collects the names inside braces as a set, so order and repetition do not count: "{a}{b} {a}"
// gives a and b.
QSet<QString> placeholders(const QString &message)
{
    static const QRegularExpression braces(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    QSet<QString> names;
    auto matches = braces.globalMatch(message);
    while (matches.hasNext())
        names.insert(matches.next().captured(1));
    return names;
}

} // namespace

class TestTranslator : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test and every data row, so a row that chose English cannot change the
    // outcome of the next one.
    void cleanup() { Translator::instance().setLocale("ar"); }
    void lookup_data();
    void lookup();
    void fillsPlaceholders();
    void everyKeyUsedInCodeHasArabic();
    void tablesAreSortedOneKeyPerLine_data();
    void tablesAreSortedOneKeyPerLine();
    void translationsKeepTheirPlaceholders();
};

void TestTranslator::lookup_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // The expected text differs from the key in its capital letter, which shows that the English
    // entry was used and not the bare key.
    QTest::newRow("only in English, read in Arabic") << "ar" << "amount" << "Amount";
    QTest::newRow("AR reads the same in both") << "ar" << "AR" << "عربي";
    QTest::newRow("EN in Arabic") << "ar" << "EN" << "English";
    // The fallback does not run the other way: the next row shows an Arabic entry for this key,
    // yet English returns the key itself.
    QTest::newRow("no English entry") << "en" << "aura" << "aura";
    QTest::newRow("Arabic entry") << "ar" << "aura" << "أورا";
    QTest::newRow("English differs from key") << "en" << "Allow Stock" << "Track Stock";
    QTest::newRow("unknown key") << "ar" << "Nothing Like This" << "Nothing Like This";
    QTest::newRow("unknown locale reads Arabic") << "fr" << "toast_error" << "خطأ";
}

void TestTranslator::lookup()
{
    QFETCH(QString, locale);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    Translator::instance().setLocale(locale);
    QCOMPARE(t(key), expected);
}

void TestTranslator::fillsPlaceholders()
{
    Translator::instance().setLocale("en");
    QCOMPARE(t("validate.required", {{"field", "Name"}}), QString("Name is required."));
    QCOMPARE(t("validate.max.numeric", {{"field", "Password"}, {"max", 16}}),
             QString("The Password field may not be greater than 16."));
    // Without values the placeholder stays visible in the text instead of being blanked.
    QCOMPARE(t("validate.required"), QString("{field} is required."));
    // Each occurrence of a known name is replaced, and a name without a value is left as it
    // stands.
    QCOMPARE(Translator::fill("{a}{b} {a}", {{"a", "x"}}), QString("x{b} x"));
    Translator::instance().setLocale("ar");
    QCOMPARE(t("validate.required", {{"field", "الاسم"}}), QString("الحقل الاسم مطلوب."));
}

void TestTranslator::everyKeyUsedInCodeHasArabic()
{
    const QMap<QString, QString> keys = keysUsedInCode();
    QStringList missing;
    // Asks the Arabic table itself, since t() would fall back to English or the key and hide the
    // gap. Gaps are gathered first, so one run reports them all.
    for (auto it = keys.begin(); it != keys.end(); ++it)
        if (!Translator::instance().contains("ar", it.key()))
            missing << QStringLiteral("\"%1\" (%2)").arg(it.key(), it.value());
    QVERIFY2(missing.isEmpty(), qPrintable("no Arabic entry for: " + missing.join(", ")));
}

void TestTranslator::tablesAreSortedOneKeyPerLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("ar") << QStringLiteral(QUVENDA_SOURCE_DIR "/src/app/i18n/ar.json");
    QTest::newRow("en") << QStringLiteral(QUVENDA_SOURCE_DIR "/src/app/i18n/en.json");
}

void TestTranslator::tablesAreSortedOneKeyPerLine()
{
    QFETCH(QString, file);
    QFile table(file);
    QVERIFY(table.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so a carriage return at a line end stays in the line
    // and fails the checks below. Index 0 is the opening brace, hence i + 1 in the messages for a
    // line number counted from one.
    const QStringList lines = QString::fromUtf8(table.readAll()).split('\n');
    // Fixes the layout as well as the syntax: two spaces of indent, one space after the colon, at
    // most one trailing comma.
    static const QRegularExpression entry(QString::fromLatin1(
        "^  \"((?:[^\"\\\\]|\\\\.)*)\": \"(?:[^\"\\\\]|\\\\.)*\",?$"));
    QCOMPARE(lines.first(), QString("{"));
    QString previous;
    int entries = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line == "}" || line.isEmpty())
            continue;
        const QRegularExpressionMatch match = entry.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(QStringLiteral("line %1 is not one \"key\": \"text\" entry: %2").arg(i + 1).arg(line)));
        const QString key = literal(match.captured(1));
        // The strict comparison catches a repeated key as well as a misplaced one. Keys are
        // compared unescaped and by character code, so capitals sort before small letters. The
        // first entry has nothing to be compared with.
        QVERIFY2(entries == 0 || previous < key,
                 qPrintable(QStringLiteral("line %1: \"%2\" is out of order or repeated").arg(i + 1).arg(key)));
        previous = key;
        ++entries;
    }
    const QString locale = QFileInfo(file).baseName();
    // Every entry line of the file must have reached the loaded table. The locale comes from the
    // file name, "ar.json" giving "ar".
    QCOMPARE(entries, int(Translator::instance().table(locale).size()));
}

void TestTranslator::translationsKeepTheirPlaceholders()
{
    const auto &arabic = Translator::instance().table("ar");
    const auto &english = Translator::instance().table("en");
    QStringList broken;
    for (auto it = arabic.begin(); it != arabic.end(); ++it) {
        // A key without an English entry is itself the English text, so its own placeholders are
        // the ones to keep.
        const QString source = english.value(it.key(), it.key());
        // A translation may move or repeat a placeholder but must not drop, rename or add one.
        if (placeholders(it.value()) != placeholders(source))
            broken << it.key();
    }
    QVERIFY2(broken.isEmpty(), qPrintable("placeholders differ for: " + broken.join(", ")));
}

QTEST_GUILESS_MAIN(TestTranslator)
#include "tst_Translator.moc"
