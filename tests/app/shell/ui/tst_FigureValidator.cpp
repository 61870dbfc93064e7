/*
 * Puts text into a FormNumber through its inner QLineEdit, by paste in one test and by key presses
 * in the other, then reads the result back through value(). The first test runs once per table row
 * and compares nullness before the number itself; the second sets its own maximum first.
 */
#include "app/rules/FigureRule.h"
#include "app/shell/ui/FormNumber.h"

#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

// The number fields take what the stores accept and no more: typed or pasted, a figure past
// the bound never reaches the field.
class TestFigureValidator : public QObject
{
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void quantityBound();
};

void TestFigureValidator::typing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value"); // null: the field stays empty
    QTest::newRow("an amount") << "1250.75" << QVariant(1250.75);
    QTest::newRow("at the money bound") << "1000000000000" << QVariant(1e12);
    QTest::newRow("one past the bound") << "1000000000001" << QVariant();
    QTest::newRow("a pasted 1e300") << "1e300" << QVariant();
    QTest::newRow("twenty digits") << "99999999999999999999" << QVariant();
    QTest::newRow("three decimals") << "1.005" << QVariant();
    QTest::newRow("a word") << "abc" << QVariant();
    QTest::newRow("a minus") << "-5" << QVariant();
}

void TestFigureValidator::typing()
{
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    FormNumber field(QStringLiteral("amount"));
    auto *edit = field.findChild<QLineEdit *>();
    QVERIFY(edit);
    edit->setFocus();
    QApplication::clipboard()->setText(text);
    // A paste offers the text in one piece, so it is taken or refused whole. Typed keys are judged
    // one by one, and a valid beginning could stay behind.
    edit->paste();
    QCOMPARE(field.value().isNull(), value.isNull());
    if (!value.isNull())
        QCOMPARE(field.value().toDouble(), value.toDouble());
}

void TestFigureValidator::quantityBound()
{
    FormNumber field(QStringLiteral("quantity"), 4);
    field.setMaximum(FigureRule::QuantityLimit);
    auto *edit = field.findChild<QLineEdit *>();
    // The first ten characters make 1000000000, the expected value; one more zero would make it
    // ten times larger and is dropped.
    QTest::keyClicks(edit, QStringLiteral("10000000000"));
    QCOMPARE(field.value().toDouble(), 1e9);
}

QTEST_MAIN(TestFigureValidator)
#include "tst_FigureValidator.moc"
