/*
 * Checks that oversized figures in HTML size attributes are brought within bounds before layout.
 * One table of cases compares markup before and after, character by character, so it also fixes
 * what must stay untouched. The other lays out whole documents with absurd tables, first to find a
 * roll's length and then to draw a bitmap, and expects both to end with sensible sizes.
 */
#include "host/print/engine/DocumentPage.h"
#include "host/print/engine/DocumentRenderer.h"
#include "host/print/engine/MarkupBounds.h"

#include <QtTest>

// Printed markup comes from the program's document writers, but the print engine takes any
// HTML it is handed: a size attribute far past any page must not reach Qt's layout as it is.
class tst_MarkupBounds : public QObject
{
    Q_OBJECT

private slots:
    void sizeAttributesBounded_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("bounded");

        // Thirty-eight nines come to about 1e38, which a float can still hold, so the figure reads
        // as a finite number and not as infinity.
        const QString digits38(38, QLatin1Char('9'));
        // What the program's own documents write stays byte for byte.
        QTest::newRow("own table") << R"(<table cellspacing="0" width="100%"><tr><td width="30%">a</td></tr></table>)"
                                   << R"(<table cellspacing="0" width="100%"><tr><td width="30%">a</td></tr></table>)";
        // The bound itself is allowed: 100 is left as written.
        QTest::newRow("at the bound") << R"(<table cellspacing="100" cellpadding="100" border="100">)"
                                      << R"(<table cellspacing="100" cellpadding="100" border="100">)";
        QTest::newRow("38 digits") << QString(R"(<table cellspacing="%1">)").arg(digits38) << R"(<table cellspacing="100">)";
        // A value past the bound is replaced by the bound, not rounded: 100.5 becomes 100.
        QTest::newRow("one past") << R"(<table cellpadding="100.5">)" << R"(<table cellpadding="100">)";
        QTest::newRow("infinity") << R"(<table border="inf">)" << R"(<table border="100">)";
        QTest::newRow("below nothing") << R"(<table cellspacing="-5">)" << R"(<table cellspacing="0">)";
        // Minus zero equals zero and so is not below the range; its text is kept.
        QTest::newRow("-0 kept") << R"(<table cellspacing="-0">)" << R"(<table cellspacing="-0">)";
        // NaN has no nearest bound, so the attribute goes. The spaces on both sides of it stay,
        // hence two in the expected text.
        QTest::newRow("NaN dropped") << R"(<table cellspacing="nan" border="0">)" << R"(<table  border="0">)";
        QTest::newRow("text left to Qt") << R"(<table border="thick">)" << R"(<table border="thick">)";
        QTest::newRow("single quotes") << "<table cellspacing='1e38'>" << "<table cellspacing='100'>";
        // A replaced value without quotes gains double ones, while the name keeps its case.
        QTest::newRow("no quotes, upper case") << "<TABLE CELLSPACING=1e300>" << R"(<TABLE CELLSPACING="100">)";
        // Width and height in pixels have a bound of their own, 20000, so 20001 is already cut.
        QTest::newRow("width in pixels") << R"(<img width="1e9" height="20001" src="data:,">)"
                                         << R"(<img width="20000" height="20000" src="data:,">)";
        // In percent the bound is 100, and the sign must survive or the value would turn into
        // pixels.
        QTest::newRow("width in percent") << R"(<td width="1e38%">)" << R"(<td width="100%">)";
        // Spans run from 1 to 100: a zero is raised to 1, where spacing may be 0.
        QTest::newRow("spans") << R"(<td colspan="2000000000" rowspan="0">)" << R"(<td colspan="100" rowspan="1">)";
        // The tag does not end at a '>' within quotes; otherwise the width after it would be
        // missed.
        QTest::newRow("a quoted '>' before") << R"(<img alt="a>b" width="1e38">)" << R"(<img alt="a>b" width="20000">)";
        QTest::newRow("text is no tag") << "<p>cellspacing=1e38 width=1e38</p>" << "<p>cellspacing=1e38 width=1e38</p>";
        // Names must match whole: `data-width` is not `width`, and a font's size is not bounded
        // here.
        QTest::newRow("other attributes") << R"(<font size="1e38" data-width="1e38">)" << R"(<font size="1e38" data-width="1e38">)";
    }

    void sizeAttributesBounded()
    {
        QFETCH(QString, markup);
        QFETCH(QString, bounded);
        QCOMPARE(MarkupBounds::bounded(markup), bounded);
    }

    // A roll's length is read by laying the document out: with an absurd figure in a table the
    // reading ends, at a length of a page or so, by either layout.
    void rollLengthOfAbsurdTables_data()
    {
        QTest::addColumn<QString>("table");
        const QString digits38(38, QLatin1Char('9'));
        QTest::newRow("cellspacing") << QString(R"(<table cellspacing="%1"><tr><td>Tea</td><td>5</td></tr></table>)").arg(digits38);
        QTest::newRow("cellpadding") << QString(R"(<table cellspacing="0" width="100%" cellpadding="%1" style="border-collapse:collapse"><tr><td>Tea</td></tr></table>)").arg(digits38);
        QTest::newRow("border") << R"(<table border="1e38"><tr><td>Tea</td></tr></table>)";
        QTest::newRow("colspan") << R"(<table cellspacing="0" width="100%" style="border-collapse:collapse"><tr><td colspan="2000000000">Tea</td></tr></table>)";
        QTest::newRow("cell width") << R"(<table><tr><td width="1e38">Tea</td></tr></table>)";
    }

    void rollLengthOfAbsurdTables()
    {
        QFETCH(QString, table);
        // With an automatic height the page's length has to come from laying out the content, so
        // the absurd figure takes part in the measurement.
        const QString html = QStringLiteral("<html><head><style>@page{size:80mm auto;margin:2mm}</style></head><body>%1</body></html>").arg(table);
        const std::optional<QPageLayout> page = DocumentPage::ofDocument(html);
        QVERIFY(page);
        const double heightMm = page->pageSize().size(QPageSize::Millimeter).height();
        // A roll of 2 m is far beyond what one or two words need, so a figure that slipped through
        // would show here. The message gives the length that was read.
        QVERIFY2(heightMm > 0 && heightMm < 2000, qPrintable(QString::number(heightMm)));
        // Drawing the same document is the second way through the layout; reaching the width check
        // shows that it came to an end.
        const QImage image = DocumentRenderer::renderImage(html, 576);
        QCOMPARE(image.width(), 576);
    }
};

QTEST_MAIN(tst_MarkupBounds)
#include "tst_MarkupBounds.moc"
