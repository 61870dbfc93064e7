/*
 * Checks the bytes meant for a receipt printer: Arabic text shaped and reordered into code page
 * 864, and the commands and two-sided lines of the builder. Hand-written rows fix the expected
 * bytes, while the code page table and the visual order are compared with two outside programs,
 * python3 and fribidi, which must be on the search path or their tests fail. For the order
 * comparison, printed bytes are turned back into characters and both sides are reduced to plain
 * letters, because the code page lacks some letter shapes.
 */
#include "app/printing/ArabicLetterForms.h"
#include "app/printing/CodePage864.h"
#include "app/printing/EscPosBuilder.h"
#include "app/printing/PrinterText.h"

#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Takes ints because values above 127 do not fit a signed char in a braced list without narrowing;
// the cast keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values)
        out.append(char(value));
    return out;
}

// Text as letters a printer shows, for comparing two visual orders: presentation forms as
// their letters (a ligature as its letters), anything the code page cannot print as "?".
QString printable(const QString &visual)
{
    QString out;
    for (const uint c : visual.toUcs4()) {
        // The two ranges are the Unicode blocks of Arabic presentation forms. The lam-alef
        // ligature U+FEFB, for example, comes back as the two letters U+0644 and U+0627.
        const bool presentation = (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
        if (presentation && !QChar::decomposition(c).isEmpty())
            out += QChar::decomposition(c);
        else if (CodePage864::byteFor(c))
            out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        else
            out += QLatin1Char('?');
    }
    return out;
}

// The printer's bytes read back through the code page.
QString decoded(const QByteArray &printed)
{
    // Built once, on the first call, by asking for the byte of each code point from blank upwards.
    // If several code points share a byte, the lowest one is kept.
    static const QHash<quint8, char32_t> table = [] {
        QHash<quint8, char32_t> reverse;
        for (char32_t c = 0x20; c < 0x10000; ++c)
            if (const std::optional<quint8> byte = CodePage864::byteFor(c); byte && !reverse.contains(*byte))
                reverse.insert(*byte, c);
        return reverse;
    }();
    QString out;
    for (const char byte : printed) {
        const char32_t c = table.value(quint8(byte), U'?');
        out += QString::fromUcs4(&c, 1);
    }
    return printable(out);
}

} // namespace

class tst_PrinterText : public QObject
{
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void marksAndTatweelAreDropped();
    void everyFormAgreesWithPythonsCp864();
    void orderAgreesWithFribidi_data();
    void orderAgreesWithFribidi();
    void builderCommands_data();
    void builderCommands();
    void columns_data();
    void columns();
};

// Expected bytes are in the order the printer puts them on paper, left to right, so the last
// letter of an Arabic word comes first. In the row with two behs, 169 is the second letter and 200
// the first.
void tst_PrinterText::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("lam-alef") << QString::fromUtf8("لا") << bytes({157});
    // The lam-alef takes 158 here instead of 157 because seen joins it from before. Meem follows
    // an alef, which does not join onward, and so keeps its isolated shape, 239.
    QTest::newRow("salam: lam-alef joins before, never after") << QString::fromUtf8("سلام") << bytes({239, 158, 211});
    QTest::newRow("lone beh") << QString::fromUtf8("ب") << bytes({169});
    QTest::newRow("final beh falls back to isolated") << QString::fromUtf8("بب") << bytes({169, 200});
    QTest::newRow("muhammad") << QString::fromUtf8("محمد") << bytes({207, 229, 205, 229});
    QTest::newRow("lam with alef with hamza above") << QString::fromUtf8("لأ") << bytes({153});
    QTest::newRow("final lam with alef with hamza above") << QString::fromUtf8("سلأ") << bytes({154, 211});
    QTest::newRow("lam with alef with madda") << QString::fromUtf8("لآ") << bytes({249});
    QTest::newRow("lam with alef with hamza below: the plain ligature") << QString::fromUtf8("لإ") << bytes({157});
    QTest::newRow("alef with hamza below alone prints as alef") << QString::fromUtf8("إ") << bytes({199});
    QTest::newRow("final alef with hamza below as final alef") << QString::fromUtf8("بإ") << bytes({168, 200});
    QTest::newRow("isolated yeh with hamza as alef maksura") << QString::fromUtf8("ئ") << bytes({233});
    QTest::newRow("final yeh with hamza as final alef maksura") << QString::fromUtf8("بئ") << bytes({245, 200});
    QTest::newRow("initial yeh with hamza has its own byte") << QString::fromUtf8("ئب") << bytes({169, 198});
    QTest::newRow("Latin stays in order") << "Total 50" << QByteArray("Total 50");
    // The line runs right to left, so the word stands at the right edge and the number, though
    // typed last, is sent first with its own digits still in reading order.
    QTest::newRow("number after an Arabic word comes first")
        << QString::fromUtf8("المجموع 50") << (QByteArray("50 ") + bytes({223, 232, 229, 204, 229, 228, 199}));
    QTest::newRow("Arabic-Indic digits keep their order") << QString::fromUtf8("٠٥٠١") << bytes({176, 181, 176, 177});
    QTest::newRow("Arabic-Indic amount after a word")
        << QString::fromUtf8("عدد ١٢") << (bytes({177, 178, 32}) + bytes({207, 207, 217}));
    QTest::newRow("amount and currency stay apart")
        << QString::fromUtf8("12.00 ر.س") << (bytes({188, '.', 209, ' '}) + QByteArray("12.00"));
    // Brackets are mirrored as the line is reversed: the one that opens the text ends up on the
    // right and has to be sent as a closing bracket.
    QTest::newRow("brackets face the right way") << QString::fromUtf8("(عجز)") << bytes({'(', 210, 204, 217, ')'});
    QTest::newRow("blank breaks joining") << QString::fromUtf8("ب ب") << bytes({169, ' ', 169});
    QTest::newRow("Latin breaks joining") << QString::fromUtf8("بxب") << bytes({169, 'x', 169});
    QTest::newRow("euro has no byte") << QString::fromUtf8("€") << QByteArray("?");
    QTest::newRow("Arabic question mark and comma") << QString::fromUtf8("؟،") << bytes({172, 191});
    QTest::newRow("Persian letter has no byte") << QString::fromUtf8("پ") << QByteArray("?");
    QTest::newRow("empty") << QString() << QByteArray();
}

void tst_PrinterText::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const PrinterText encoded = PrinterText::encode(text);
    QCOMPARE(encoded.bytes.toHex(' '), expected.toHex(' '));
    // One byte fills one column. A lam-alef is two letters but one byte, so a count of characters
    // would be too wide.
    QCOMPARE(encoded.cols, expected.size());
}

void tst_PrinterText::marksAndTatweelAreDropped()
{
    QCOMPARE(PrinterText::encode(QString::fromUtf8("مُحَمَّد")).bytes, PrinterText::encode(QString::fromUtf8("محمد")).bytes);
    QCOMPARE(PrinterText::encode(QString::fromUtf8("بـــب")).bytes, PrinterText::encode(QString::fromUtf8("بب")).bytes);
    QCOMPARE(PrinterText::encode(QString::fromUtf8("هٰذا")).bytes, PrinterText::encode(QString::fromUtf8("هذا")).bytes);
    // The mark sits between lam and alef and must not keep the two from joining into the ligature.
    QCOMPARE(PrinterText::encode(QString::fromUtf8("لَا")).bytes, bytes({157}));
}

// The code page table against an independent reading of code page 864: Python's codec.
void tst_PrinterText::everyFormAgreesWithPythonsCp864()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is missing: run scripts/setup.sh");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QStringLiteral("import sys\n"
                                                                "for b in range(128, 256):\n"
                                                                "    try: print(b, ord(bytes([b]).decode('cp864')))\n"
                                                                "    except UnicodeDecodeError: pass\n")});
    QVERIFY(process.waitForFinished(10000));
    QHash<char32_t, int> oracle;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2)
            oracle.insert(char32_t(fields[1].toUInt()), fields[0].toInt());
    }
    // With an empty oracle, from a script that failed, the last loop would run zero times and
    // prove nothing; the fixed count rules that out.
    QCOMPARE(oracle.size(), 122);
    QCOMPARE(CodePage864::size(), 122);

    QList<char32_t> emitted;
    for (char32_t letter = 0x0621; letter <= 0x064A; ++letter) {
        if (const auto forms = ArabicLetterForms::of(letter))
            emitted.append({forms->forms[0], forms->forms[1], forms->forms[2], forms->forms[3]});
    }
    for (const char32_t alef : {0x0622, 0x0623, 0x0625, 0x0627})
        emitted.append({ArabicLetterForms::lamAlef(alef)->forms[0], ArabicLetterForms::lamAlef(alef)->forms[1]});
    // A letter has four slots, and a shape it does not have is 0. Without those the list holds 1 +
    // 24 + 92 + 8 = 125 code points.
    emitted.removeAll(0);
    // Hamza one form, 12 right-joining letters two, 23 dual-joining four, 4 ligatures two.
    QCOMPARE(emitted.size(), 1 + 12 * 2 + 23 * 4 + 4 * 2);
    int printable = 0;
    for (const char32_t code : std::as_const(emitted)) {
        const std::optional<quint8> byte = CodePage864::byteFor(code);
        // Having no byte is fine for a shape as long as the codec has none for it either.
        QCOMPARE(byte.has_value(), oracle.contains(code));
        if (byte) {
            QCOMPARE(int(*byte), oracle.value(code));
            ++printable;
        }
    }
    QVERIFY(printable > 60);
    // The other direction: every pair of the codec must be in the table, including those that
    // shaping does not produce. A missing one reads as 0 and fails, since the codec's bytes here
    // start at 128.
    for (auto it = oracle.cbegin(); it != oracle.cend(); ++it)
        QCOMPARE(int(CodePage864::byteFor(it.key()).value_or(0)), it.value());
}

// The visual order against an independent implementation of the bidirectional algorithm:
// GNU FriBidi, at the line direction the printer uses (right to left when any letter is).
void tst_PrinterText::orderAgreesWithFribidi_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("percent in brackets after Arabic") << QString::fromUtf8("الفائدة (10%)");
    QTest::newRow("down payment with a date") << QString::fromUtf8("الدفعة المقدمة (20%) 15/12/2026");
    QTest::newRow("installment with a dashed date") << QString::fromUtf8("1. القسط 2026-01-15");
    QTest::newRow("accented Latin before Arabic") << QString::fromUtf8("Nestlé حليب");
    QTest::newRow("accented Latin after Arabic") << QString::fromUtf8("حليب Nestlé");
    QTest::newRow("accented word alone in Arabic") << QString::fromUtf8("قهوة Café Noir");
    QTest::newRow("amount and currency") << QString::fromUtf8("المجموع: 12.50 ر.س");
    QTest::newRow("minus amount") << QString::fromUtf8("الخصم - 5.00 ر.س");
    QTest::newRow("percent after a number") << QString::fromUtf8("الضريبة 15%");
    QTest::newRow("brackets round Arabic") << QString::fromUtf8("(عجز)");
    QTest::newRow("square brackets round Latin") << QString::fromUtf8("زبون [VIP]");
    QTest::newRow("times sign") << QString::fromUtf8("2 × قهوة");
    QTest::newRow("Arabic-Indic amount") << QString::fromUtf8("عدد ١٢٫٥");
    QTest::newRow("trailing blank") << QString::fromUtf8("حليب ");
    QTest::newRow("English with percent") << QStringLiteral("Interest (10%)");
    QTest::newRow("English with Arabic currency") << QString::fromUtf8("Total 12.00 ر.س");
}

void tst_PrinterText::orderAgreesWithFribidi()
{
    QFETCH(QString, text);
    const QString fribidi = QStandardPaths::findExecutable(QStringLiteral("fribidi"));
    QVERIFY2(!fribidi.isEmpty(), "fribidi is missing: run scripts/setup.sh");
    // One letter from a right-to-left script anywhere makes the whole line right to left, so the
    // row with "Total 12.00" and an Arabic currency counts as such although it begins in Latin.
    bool rightToLeft = false;
    for (const uint c : text.toUcs4())
        rightToLeft = rightToLeft || QChar::direction(c) == QChar::DirR || QChar::direction(c) == QChar::DirAL;
    QProcess process;
    // Padding and line breaking are off, as either would add blanks or line ends that the printed
    // bytes do not have.
    process.start(fribidi, {QStringLiteral("--nopad"), QStringLiteral("--nobreak"),
                            rightToLeft ? QStringLiteral("--rtl") : QStringLiteral("--ltr")});
    QVERIFY(process.waitForStarted(10000));
    process.write(text.toUtf8() + '\n');
    // Ends the input; otherwise fribidi would keep waiting for more text and the wait below would
    // time out.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(10000));
    QString visual = QString::fromUtf8(process.readAllStandardOutput());
    // Only line ends are removed. A full trim would also take blanks, and the row with a trailing
    // blank needs its blank compared.
    while (visual.endsWith(QLatin1Char('\n')))
        visual.chop(1);
    QCOMPARE(decoded(PrinterText::encode(text).bytes), printable(visual));
}

void tst_PrinterText::builderCommands_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("init selects page 22") << EscPosBuilder(48).init().out() << bytes({27, 64, 27, 116, 22});
    QTest::newRow("align") << EscPosBuilder(48).align(0).align(1).align(2).out() << bytes({27, 97, 0, 27, 97, 1, 27, 97, 2});
    QTest::newRow("bold") << EscPosBuilder(48).bold(true).bold(false).out() << bytes({27, 69, 1, 27, 69, 0});
    QTest::newRow("size") << EscPosBuilder(48).size(17).size(0).out() << bytes({29, 33, 17, 29, 33, 0});
    QTest::newRow("feed") << EscPosBuilder(48).feed().feed(3).feed(0).out() << QByteArray(4, '\n');
    QTest::newRow("rule at 32") << EscPosBuilder(32).rule().out() << QByteArray(32, '-') + '\n';
    QTest::newRow("rule at 48") << EscPosBuilder(48).rule().out() << QByteArray(48, '-') + '\n';
    QTest::newRow("text") << EscPosBuilder(48).text(QString::fromUtf8("لا")).out() << bytes({157, 10});
    QTest::newRow("raw cut to 8 bits") << EscPosBuilder(48).raw(bytes({0x1b, 0xff})).out() << bytes({0x1b, 0xff});
}

void tst_PrinterText::builderCommands()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    QCOMPARE(built.toHex(' '), expected.toHex(' '));
}

void tst_PrinterText::columns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<QByteArray>("line");
    // The gap fills what the two texts leave: 32 - 5 - 9 = 18 blanks.
    QTest::newRow("32 left to right") << 32 << "Total" << "12.00 SAR" << false << "Total" + QByteArray(18, ' ') + "12.00 SAR\n";
    QTest::newRow("32 mirrored") << 32 << "Total" << "12.00 SAR" << true << "12.00 SAR" + QByteArray(18, ' ') + "Total\n";
    QTest::newRow("48 columns") << 48 << "a" << "b" << false << "a" + QByteArray(46, ' ') + "b\n";
    // The texts need 14 + 5 columns and only 10 exist, so the line grows to 20 with a single blank
    // as the gap.
    QTest::newRow("too long: one blank, nothing cut") << 10 << "Long name here" << "99.00" << false << QByteArray("Long name here 99.00\n");
    // Widths are counted in encoded bytes: the two letters of the label take one column, leaving
    // 16 - 1 - 1 = 14 blanks.
    QTest::newRow("Arabic label") << 16 << QString::fromUtf8("لا") << "5" << true << "5" + QByteArray(14, ' ') + bytes({157}) + "\n";
}

void tst_PrinterText::columns()
{
    QFETCH(int, width);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, rtl);
    QFETCH(QByteArray, line);
    QCOMPARE(EscPosBuilder(width).columns(left, right, rtl).out(), line);
}

QTEST_MAIN(tst_PrinterText)
#include "tst_PrinterText.moc"
