/*
 * Tests the search limit on both sides of the interface. The list store and the two pickers are
 * called directly with texts at and beyond the limit and must answer with the right AppError code
 * or with none. Then the table's own search box is pasted and typed into, and the store must hold
 * the same cleaned text as the box. Both tests sign in through a ShellFixture before they search.
 */
#include "support/ShellFixture.h"

#include "app/catalog/ProductLookups.h"
#include "app/contacts/ContactSearch.h"
#include "app/core/AppError.h"
#include "app/core/SearchText.h"
#include "app/shell/ListStore.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/SearchInput.h"
#include "support/WidgetTestCase.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

#include <functional>

using Search = std::function<void(const QString &)>;
// Lets Qt Test keep a std::function in a data column, which is stored by meta type. The macro has
// to stand at namespace scope, before the first addColumn or QFETCH with this type.
Q_DECLARE_METATYPE(Search)

// A search is at most 200 characters without control characters: the box keeps no more,
// and the stores refuse the rest rather than fail in SQLite ("LIKE or GLOB pattern too
// complex") or match every row (a NUL).
class TestSearchLimits : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void storesRefuseWhatTheBoxWouldNotKeep_data()
    {
        QTest::addColumn<Search>("search");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        const QList<QPair<const char *, Search>> paths{
            {"list", [](const QString &text) {
                 // A new store for each call keeps one text from affecting the next. Setting the
                 // search and loading the page are both inside the function, so a refusal by
                 // either one is caught.
                 ListStore::Options options;
                 options.table = QStringLiteral("units");
                 ListStore store(options);
                 store.setSearch(text);
                 store.paginate();
             }},
            {"contact picker", [](const QString &text) { ContactSearch::searchCustomers(text); }},
            {"product picker", [](const QString &text) { ProductLookups::searchProductNames(text); }},
        };
        for (const auto &[name, search] : paths) {
            // Exactly 200 is allowed. The Arabic letter takes two bytes in UTF-8, so this text has
            // 400 bytes and shows that characters are counted, not bytes.
            QTest::addRow("%s: 200 characters", name) << search << QString(200, QChar(0x0634)) << QString();
            QTest::addRow("%s: 201 characters", name) << search << QString(201, QChar(0x0634)) << "SEARCH_TOO_LONG";
            QTest::addRow("%s: 100,000 characters", name) << search << QString(100000, QLatin1Char('a')) << "SEARCH_TOO_LONG";
            // The length 4 is given because fromUtf16() would otherwise stop at the NUL and pass
            // on just "te".
            QTest::addRow("%s: a NUL", name) << search << QString::fromUtf16(u"te\u0000a", 4) << "SEARCH_CONTROL";
            QTest::addRow("%s: a tab", name) << search << QStringLiteral("te\ta") << "SEARCH_CONTROL";
        }
    }
    void storesRefuseWhatTheBoxWouldNotKeep()
    {
        QFETCH(Search, search);
        QFETCH(QString, text);
        QFETCH(QString, code);
        ShellFixture fx;
        fx.signInAdmin();
        // Stays empty when nothing is thrown, which is what the 200-character rows expect.
        QString answered;
        try {
            search(text);
        } catch (const AppError &error) {
            answered = error.code();
        }
        QCOMPARE(answered, code);
    }

    // The list's own box, typed into and pasted into: the store only ever sees what it keeps.
    void theBoxKeepsASearchable_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain") << "Tea" << "Tea";
        // Six characters go in: T, NUL, e, tab, a and escape. The three control characters vanish
        // without a space in their place, so "Tea" remains.
        QTest::newRow("control characters dropped") << QString::fromUtf16(u"T\u0000e\ta\u001b", 6) << "Tea";
        QTest::newRow("100,000 characters") << QString(100000, QLatin1Char('x')) << QString(200, QLatin1Char('x'));
    }
    void theBoxKeepsASearchable()
    {
        QFETCH(QString, input);
        QFETCH(QString, kept);
        ShellFixture fx;
        fx.signInAdmin();
        ListStore::Options options;
        options.table = QStringLiteral("units");
        ListStore store(options);
        // The table is declared after the store it uses and is therefore destroyed first.
        DataTable table(&store);
        QLineEdit *box = table.searchBox();
        box->setFocus();
        QApplication::clipboard()->setText(input);
        box->paste();
        QCOMPARE(box->text(), kept);
        // Checked without waiting: the store has the text as soon as the paste is done.
        QCOMPARE(store.search(), kept);
        // Typing is skipped for the row with a tab, since a Tab key press moves the focus instead
        // of entering a character. For the long row 300 keys suffice to pass the limit of 200.
        if (input == kept || !input.contains(QLatin1Char('\t'))) {
            box->clear();
            QTest::keyClicks(box, input.left(300)); // typing stops at the limit too
            QCOMPARE(box->text(), kept);
        }
    }
};

QTEST_MAIN(TestSearchLimits)
#include "tst_SearchLimits.moc"
