/*
 * Checks the style sheet reader on its own: which declaration wins for a table cell, and which
 * sheets are refused. For the cascade, a small document is read into a tree of nodes, the CSS is
 * parsed, and the declarations of the first cell are looked up twice. For refusals it is enough
 * that parsing returns false. A sheet must have been parsed before declarations are asked of it.
 */
#include "host/print/engine/MarkupReader.h"
#include "host/print/engine/PrintStyleSheet.h"

#include <QtTest>

// The cascade that the fast print layout relies on to style a cell as QTextDocument does.
class tst_PrintStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void cascade_data();
    void cascade();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
};

namespace {

// The first <td> of a document made of `css` and a row of the items table.
const MarkupNode *firstCell(const MarkupNode &node)
{
    if (node.tag == QLatin1String("td"))
        return &node;
    // Goes depth first in document order and stops at the first hit. The pointer belongs to the
    // tree, so the tree must outlive its use.
    for (const auto &child : node.children) {
        if (const MarkupNode *found = firstCell(*child))
            return found;
    }
    return nullptr;
}

} // namespace

void tst_PrintStyleSheet::cascade_data()
{
    QTest::addColumn<QString>("css");
    QTest::addColumn<QString>("cellAttributes");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected");

    // The element rule comes later and still loses, because a class weighs more than an element
    // name.
    QTest::newRow("class beats element, whatever the order") << ".num{text-align:left}td{text-align:right}" << "class=\"num\"" << "text-align" << "left";
    // Both selectors have one class and one element, so order decides. The later shorthand must
    // also replace the longhand set before it.
    QTest::newRow("same weight: the later rule") << ".mods td{padding-top:0}.items td{padding:1px}" << "" << "padding-top" << "1px";
    QTest::newRow("a longhand after its shorthand") << ".items td{padding:1px;padding-top:0}" << "" << "padding-top" << "0";
    // Two values mean top and bottom first, then left and right: the left side gets 1px.
    QTest::newRow("shorthand of two values") << ".items td{padding:2px 1px}" << "" << "padding-left" << "1px";
    QTest::newRow("grouped selectors") << "td,th{vertical-align:top}" << "" << "vertical-align" << "top";
    // The div with this class is four levels above the cell, so the search has to climb past the
    // direct parent.
    QTest::newRow("descendant of an ancestor, not a parent") << ".inv td{color:#000}" << "" << "color" << "#000";
    // A property that no matching rule sets reads as an empty string.
    QTest::newRow("no match for another class") << ".grand td{font-weight:bold}" << "" << "font-weight" << "";
    QTest::newRow("the style attribute last") << ".items td{border-top:0}" << "style=\"border-top:1px solid #000\"" << "border-top" << "1px solid #000";
    // The page's margin must not leak into the cell, and the rule after the skipped block must
    // still be read.
    QTest::newRow("page rules are skipped") << "@page{size:80mm auto;margin:3mm}td{margin:0}" << "" << "margin-top" << "0";
}

void tst_PrintStyleSheet::cascade()
{
    QFETCH(QString, css);
    QFETCH(QString, cellAttributes);
    QFETCH(QString, property);
    QFETCH(QString, expected);
    // The cell's ancestors carry the classes `mods`, `items` and `inv`, which the selectors in the
    // data rely on. Changing this markup changes which rules match.
    const QString html = QString("<html><body><div class=\"inv\"><table class=\"items\"><tbody><tr class=\"mods\"><td %1>x</td></tr></tbody></table>"
                                 "</div></body></html>")
                             .arg(cellAttributes);
    const MarkupReader::Result markup = MarkupReader::read(html);
    QVERIFY(markup.root);
    PrintStyleSheet sheet;
    QVERIFY(sheet.parse(css));
    const MarkupNode *cell = firstCell(*markup.root);
    QVERIFY(cell);
    QCOMPARE(sheet.declarations(*cell).value(property), expected);
    // The second look-up comes from the cache of paths and must say the same.
    QCOMPARE(sheet.declarations(*cell).value(property), expected);
}

void tst_PrintStyleSheet::refusesWhatItCannotRead_data()
{
    // One construct of these is enough to refuse the sheet as a whole; no part of it is applied
    // with the rest left out, which would style cells differently.
    QTest::addColumn<QString>("css");
    QTest::newRow("media query") << "@media print{td{color:#000}}";
    QTest::newRow("child combinator") << "tr>td{color:#000}";
    QTest::newRow("pseudo class") << "td:first-child{color:#000}";
    QTest::newRow("important") << "td{color:#000 !important}";
    QTest::newRow("unclosed rule") << "td{color:#000";
}

void tst_PrintStyleSheet::refusesWhatItCannotRead()
{
    QFETCH(QString, css);
    PrintStyleSheet sheet;
    QVERIFY(!sheet.parse(css));
}

QTEST_MAIN(tst_PrintStyleSheet)
#include "tst_PrintStyleSheet.moc"
