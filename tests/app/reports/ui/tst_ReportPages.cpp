#include "ReportFixture.h"
#include "xlsx/XlsxPython.h"

#include "app/data/FileStore.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/ui/PrintDialogRoute.h"
#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportOutput.h"
#include "app/reports/ReportPrintDocument.h"
#include "app/reports/ReportStore.h"
#include "app/reports/ui/ReportPage.h"
#include "app/reports/ui/ReportsRoutes.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/FieldButton.h"
#include "host/print/engine/DocumentRenderer.h"
#include "support/PdfPages.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/TestPrinter.h"
#include "support/WidgetTestCase.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QThread>
#include <QLabel>
#include <QScrollBar>
#include <QPrinter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace {

// How long a report may take to build and load on a machine under heavy load.
constexpr int kLoadedMachineMs = 30000;

// The known shop of the report tests behind the real window, on its fixed day.
struct Shop
{
    explicit Shop(const QString &locale) : fixture(locale), clock(ReportShop::now()), scoped(clock)
    {
        registerReportsPages();
        fixture.signInOnboardedAdmin();
        for (const char *key : {"allow_stock", "allow_expiry", "allow_partners", "allow_tables", "allow_tax"})
            fixture.session->settings().set(key, true);
        shop.seedShop(fixture.session->auth().userId().value());
        fixture.show(QSize(1366, 768));
    }

    ReportPage *open(const QString &id)
    {
        if (!fixture.session->router().push(QStringLiteral("reports.") + id))
            return nullptr;
        // Looked for before any wait, so the page's first load is still pending; then for as
        // long as a loaded machine may need to build it.
        const auto opened = [&]() -> ReportPage * {
            ReportPage *page = fixture.page<ReportPage>();
            return page && page->reportId() == id ? page : nullptr;
        };
        ReportPage *page = opened();
        for (QDeadlineTimer deadline(kLoadedMachineMs); !page && !deadline.hasExpired(); page = opened())
            QTest::qWait(20);
        return page;
    }

    ScreenFixture fixture;
    FakeClock clock;
    ScopedClock scoped;
    ReportShop shop;
};

} // namespace

class TestReportPages : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void rendersEachKind_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("rows");
        for (const char *locale : {"ar", "en"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 range").arg(locale))) << locale << "product-sales" << qint64(2);
            QTest::newRow(qPrintable(QStringLiteral("%1 snapshot").arg(locale))) << locale << "current-stock" << qint64(4);
            QTest::newRow(qPrintable(QStringLiteral("%1 badge").arg(locale))) << locale << "low-stock" << qint64(3);
        }
    }
    void rendersEachKind()
    {
        QFETCH(QString, locale);
        QFETCH(QString, id);
        QFETCH(qint64, rows);
        Shop shop(locale);
        ReportPage *page = shop.open(id);
        QVERIFY(page);
        QVERIFY(page->isVisibleReport());
        QVERIFY(page->loadPending());
        QTRY_COMPARE_WITH_TIMEOUT(page->store().total().value_or(-1), rows, kLoadedMachineMs);
        QCOMPARE(page->table()->view()->model()->rowCount(), int(qMin<qint64>(rows, 10)));
        const QStringList footer = page->footerTexts();
        QCOMPARE(footer.first(), t("Total"));
        QCOMPARE(page->footer()->item(0, 0)->text(), t("Total"));
        QCOMPARE(page->quickPeriod(), QStringLiteral("all"));
        QCOMPARE(page->periodLine(), id == QLatin1String("product-sales") ? t("All Dates") : t("As of") + " 2026-12-16");
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(shop.fixture.view.get()), QStringLiteral("report-%1-%2").arg(id, locale)));
    }

    // The line under each report's title names the dates of its period, as the page shows
    // it: today for a snapshot, the first and the last day of a chosen period or range.
    void headingShowsItsDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << QString("ar");
        QTest::newRow("en") << QString("en");
    }
    void headingShowsItsDates()
    {
        QFETCH(QString, locale);
        Shop shop(locale);
        for (const char *key : {"allow_delivery", "allow_marketers", "allow_representatives", "allow_shift", "allow_payment_deferred"})
            shop.fixture.session->settings().set(key, true);
        shop.fixture.session->settings().load(true);
        const auto shown = [](ReportPage *page) {
            auto *heading = page->findChild<QLabel *>(QStringLiteral("reportPeriod"));
            // Read without the marks that keep each date's digits in order in a right-to-left line.
            return heading ? heading->text().remove(QChar(0x2066)).remove(QChar(0x2069)) : QStringLiteral("(no heading)");
        };
        for (const ReportDescriptor &report : ReportCatalog::reports()) {
            ReportPage *page = shop.open(report.id);
            QVERIFY2(page && page->isVisibleReport(), qPrintable(report.id));
            QList<std::pair<std::function<void()>, QString>> steps;
            if (page->definition().isRange()) {
                steps.append({[page] { page->setQuickPeriod("this_month"); }, t("From") + " 2026-12-01 " + t("To") + " 2026-12-16"});
                steps.append({[page] { page->setRange(QDate(2026, 12, 11), QDate()); },
                              t("From") + " 2026-12-11 " + t("To") + " 2026-12-11"});
                steps.append({[page] { page->setQuickPeriod("all"); }, t("All Dates")});
            } else {
                steps.append({[] {}, t("As of") + " 2026-12-16"});
            }
            for (const auto &[choose, expected] : steps) {
                choose();
                QVERIFY2(shown(page) == expected, qPrintable(QStringLiteral("%1: \"%2\", not \"%3\"").arg(report.id, shown(page), expected)));
            }
        }
        ReportPage *page = shop.open("daily-sales");
        QVERIFY(page);
        page->setQuickPeriod("this_month");
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(shop.fixture.view.get()), QStringLiteral("report-heading-%1").arg(locale)));
    }

    // The bar over the table runs while the report is read on its worker, and stops as soon
    // as the rows are in: for a report paged in SQL, one computed in memory and a snapshot.
    void loadingBarStopsWithTheRows_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("rows");
        QTest::newRow("paged") << QString("product-sales") << qint64(2);
        QTest::newRow("in memory") << QString("profit") << qint64(4);
        QTest::newRow("snapshot") << QString("current-stock") << qint64(4);
    }
    void loadingBarStopsWithTheRows()
    {
        QFETCH(QString, id);
        QFETCH(qint64, rows);
        Shop shop("en");
        ReportPage *page = shop.open(id);
        QVERIFY(page);
        auto *bar = page->table()->findChild<QProgressBar *>(QStringLiteral("loadingBar"));
        QVERIFY(bar);
        QVERIFY(bar->isVisible()); // the first load is still to come
        QTRY_COMPARE_WITH_TIMEOUT(page->store().total().value_or(-1), rows, kLoadedMachineMs);
        QVERIFY(!bar->isVisible());
        page->loadNow();
        QVERIFY(page->isLoading());
        QVERIFY(bar->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), kLoadedMachineMs);
        QCOMPARE(page->store().total().value_or(-1), rows);
        QVERIFY(!bar->isVisible());
    }

    // A laptop's screen: wide reports show every header whole (fitted or scrolled to), and
    // the totals row is in the window without scrolling the page, whatever the cards, with
    // every total whole (a shop's year sums to figures wider than any of its rows).
    void fitsALaptop_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("id");
        // Every sale line's total, with the text put after every product's name, so that the
        // columns no longer fit and take their widest figure; 0: the shop as it is.
        QTest::addColumn<double>("lineTotal");
        QTest::addColumn<QString>("nameTail");
        // Whether every figure and total is whole on the first screen, before any scrolling:
        // a year's totals of a shop are, however long its names; sums of hundreds of billions,
        // or eleven columns headed by long captions, may need the scroll.
        QTest::addColumn<bool>("figuresInView");
        const QString tail = " Family Pack of Twelve, Assorted Flavours";
        for (const char *locale : {"ar", "en"}) {
            for (const char *id : {"product-sales", "profit", "deliveries", "marketers", "representatives", "offers"})
                QTest::addRow("%s-%s", locale, id) << QString(locale) << QString(id) << 0.0 << QString() << (QString(id) != "representatives");
            QTest::addRow("%s-product-sales-year-totals", locale)
                << QString(locale) << QString("product-sales") << 680041.26 << tail + ", Long Life Full Cream, Imported" << true;
            QTest::addRow("%s-product-sales-wide-totals", locale) << QString(locale) << QString("product-sales") << 3e11 << tail << false;
        }
    }
    void fitsALaptop()
    {
        QFETCH(QString, locale);
        QFETCH(QString, id);
        QFETCH(double, lineTotal);
        QFETCH(QString, nameTail);
        QFETCH(bool, figuresInView);
        Shop shop(locale);
        for (const char *key : {"allow_delivery", "allow_marketers", "allow_representatives"})
            shop.fixture.session->settings().set(key, true);
        shop.fixture.session->settings().load(true);
        if (lineTotal > 0) {
            QueryBuilder::open()->execute("UPDATE sale_items SET line_total = ?", {lineTotal});
            QueryBuilder::open()->execute("UPDATE products SET name = name || ?", {nameTail});
            ReportShop::summarize();
        }
        ReportPage *page = shop.open(id);
        QVERIFY(page);
        // The rows in from the worker, and the columns fitted to them.
        QTRY_VERIFY_WITH_TIMEOUT(!page->loadPending() && !page->isLoading() && page->store().total().has_value(), kLoadedMachineMs);
        QApplication::processEvents();
        QTest::qWait(20);
        QWidget *window = shop.fixture.view.get();
        QVERIFY(Screenshots::save(Screenshots::grab(window), QStringLiteral("report-laptop-%1-%2").arg(QString::fromLatin1(QTest::currentDataTag()).section('-', 1, -1), locale)));
        QTableWidget *footer = page->footer();
        const QRect totals(footer->mapTo(window, QPoint()), footer->size());
        QVERIFY2(footer->isVisible() && window->rect().contains(totals), qPrintable(QStringLiteral("totals at %1").arg(totals.bottom())));
        for (int column = 0; column < footer->columnCount(); ++column) {
            const QTableWidgetItem *item = footer->item(0, column);
            if (!item)
                continue;
            // The theme pads a cell 10 px a side; the style keeps 3 px more round the text.
            const int needed = QFontMetrics(item->font()).horizontalAdvance(item->text()) + 2 * (10 + 3);
            QVERIFY2(footer->columnWidth(column) >= needed,
                     qPrintable(QStringLiteral("total %1: %2 < %3").arg(item->text()).arg(footer->columnWidth(column)).arg(needed)));
        }
        QTableView *view = page->table()->view();
        QHeaderView *header = view->horizontalHeader();
        for (int section = 0; section < header->count(); ++section) {
            const QString text = view->model()->headerData(section, Qt::Horizontal).toString();
            const int needed = header->fontMetrics().horizontalAdvance(text) + 16;
            QVERIFY2(header->sectionSize(section) >= needed,
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(text).arg(header->sectionSize(section)).arg(needed)));
        }
        if (figuresInView) {
            const ReportDefinition &definition = page->definition();
            for (int section = 0; section < header->count(); ++section) {
                if (definition.columns.value(section).type == ReportColumnType::Text)
                    continue;
                const int start = header->sectionViewportPosition(section);
                QVERIFY2(start >= 0 && start + header->sectionSize(section) <= view->viewport()->width(),
                         qPrintable(QStringLiteral("%1 at %2-%3 of %4")
                                        .arg(view->model()->headerData(section, Qt::Horizontal).toString())
                                        .arg(start)
                                        .arg(start + header->sectionSize(section))
                                        .arg(view->viewport()->width())));
            }
        }
        // Scrolled to the end, the last column is whole in view.
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        const int last = header->count() - 1;
        const int start = header->sectionViewportPosition(last);
        QVERIFY(start >= 0 && start + header->sectionSize(last) <= view->viewport()->width());
    }

    // The sales-return report's type select carries its filter icon.
    void selectShowsItsIcon()
    {
        Shop shop("ar");
        ReportPage *page = shop.open("sales-return");
        QVERIFY(page);
        auto *type = page->findChild<FieldButton *>("select_type");
        QVERIFY(type);
        QCOMPARE(type->startIcon(), QStringLiteral("filter"));
        QVERIFY(Screenshots::save(Screenshots::grab(shop.fixture.view.get()), "report-sales-return-select-ar"));
    }

    void filtersFollowThePeriodAndTheSort()
    {
        Shop shop("en");
        ReportPage *page = shop.open("daily-sales");
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->store().total().value_or(-1), qint64(3), kLoadedMachineMs);
        QCOMPARE(page->sortField(), QStringLiteral("date"));
        QCOMPARE(page->sortDir(), QStringLiteral("asc"));
        QCOMPARE(page->store().data().first().text("date"), QStringLiteral("2026-12-10"));

        page->setQuickPeriod("this_month");
        QCOMPARE(page->filters().fromDay(), QStringLiteral("2026-12-01"));
        QCOMPARE(page->filters().toDay(), QStringLiteral("2026-12-16"));
        page->setQuickPeriod("last_30");
        QCOMPARE(page->filters().fromDay(), QStringLiteral("2026-11-16"));
        page->setRange(QDate(2026, 12, 11), QDate());
        QCOMPARE(page->quickPeriod(), QString());
        QCOMPARE(page->filters().fromDay(), QStringLiteral("2026-12-11"));
        QCOMPARE(page->filters().toDay(), QStringLiteral("2026-12-11"));
        QCOMPARE(page->periodLine(), QStringLiteral("From 2026-12-11 To 2026-12-11"));
        QVERIFY(page->loadPending()); // one load for the burst of changes, after the pause
        QCOMPARE(page->store().total().value_or(-1), qint64(3));
        QTRY_COMPARE_WITH_TIMEOUT(page->store().total().value_or(-1), qint64(1), kLoadedMachineMs);

        page->setSort("total");
        QCOMPARE(page->sortDir(), QStringLiteral("desc"));
        page->toggleDirection();
        QVERIFY(page->filters().ascending);

        // Another report starts from its own defaults.
        page = shop.open("profit");
        QVERIFY(page);
        QCOMPARE(page->quickPeriod(), QStringLiteral("all"));
        QVERIFY(!page->range());
        QCOMPARE(page->sortField(), QStringLiteral("net"));
        QVERIFY(!page->store().total().has_value());
        QTRY_COMPARE_WITH_TIMEOUT(page->store().total().value_or(-1), qint64(4), kLoadedMachineMs);

        // Paging an in-memory report slices its rows.
        page->store().setPerPage(2);
        page->loadNow();
        QTRY_VERIFY(!page->isLoading()); // read on a worker
        QCOMPARE(page->store().data().size(), 2);
        page->store().setPage(2);
        page->store().paginate();
        QCOMPARE(page->store().data().size(), 2);
        QCOMPARE(page->store().cached()->size(), 4);
    }

    // A page that was left may live a moment longer with a load pending (it is deleted
    // later, and its timer may fire first on a busy machine): it loads nothing into the
    // session's one report store, which the next report's page now shows.
    void aPageLeftLoadsNothingIntoTheNext()
    {
        Shop shop("en");
        QPointer<ReportPage> left = shop.open("daily-sales");
        QVERIFY(left);
        QTRY_COMPARE_WITH_TIMEOUT(left->store().total().value_or(-1), qint64(3), kLoadedMachineMs);
        left->setSort("total"); // a reload pending after the pause

        QVERIFY(shop.fixture.session->router().push(QStringLiteral("reports.profit")));
        ReportPage *shown = shop.fixture.page<ReportPage>();
        QVERIFY(shown && shown != left);
        // Events only, no deferred deletes: the page left stays alive, as it may for a moment.
        for (QDeadlineTimer deadline(kLoadedMachineMs); shown->store().total().value_or(-1) != 4 && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCOMPARE(shown->store().total().value_or(-1), qint64(4));
        QVERIFY(left);
        left->loadNow(); // its pending load comes due
        QCoreApplication::processEvents();
        QCOMPARE(shown->store().reportId(), QStringLiteral("profit"));
        QTest::qWait(ReportPage::LoadDelayMs + 100);
        QCOMPARE(shown->store().reportId(), QStringLiteral("profit"));
        QCOMPARE(shown->store().total().value_or(-1), qint64(4));
        QVERIFY(shown->store().data().first().contains(QStringLiteral("net")));
    }

    void footerTotalsOnlyWhatAdds()
    {
        Shop shop("en");
        ReportPage *page = shop.open("payment-methods");
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->store().total().value_or(-1), qint64(2), kLoadedMachineMs);
        const QStringList footer = page->footerTexts();
        QCOMPARE(footer.size(), 6);
        QCOMPARE(footer.at(1), QStringLiteral("3"));
        QVERIFY(!footer.at(2).isEmpty());
        QCOMPARE(footer.at(5), QString()); // no total under the share
        QCOMPARE(page->cards().first().value, 3.0);

        page = shop.open("offers");
        QVERIFY(page);
        page->setSearch("nothing like it");
        page->loadNow();
        QTRY_VERIFY(!page->isLoading()); // read on a worker
        QCOMPARE(page->store().total().value_or(-1), qint64(0));
        for (const QString &text : page->footerTexts())
            QVERIFY(text.isEmpty());
    }

    // The rows come from a worker: the page is busy until they are in (no export of rows
    // it has not got), and of two loads in a row only the later one's rows are shown.
    void loadsInTheBackground()
    {
        Shop shop("en");
        ReportPage *page = shop.open("product-sales");
        QVERIFY(page);
        QTRY_COMPARE(page->store().total().value_or(-1), qint64(2));
        page->setSearch("nothing like it");
        page->loadNow();
        QVERIFY(page->isLoading());
        QVERIFY(page->isBusy());
        QVERIFY(!page->exportExcel());
        page->setSearch("");
        page->loadNow();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->store().total().value_or(-1), qint64(2));
        QTest::qWait(50); // the first load's answer, dropped
        QCOMPARE(page->store().total().value_or(-1), qint64(2));
        QCOMPARE(page->table()->view()->model()->rowCount(), 2);
    }

    void badgeCells()
    {
        ReportColumn number{"orders", "Orders", ReportColumnType::Number, true, {}};
        QCOMPARE(ReportPage::cellText(number, 12345.0), QStringLiteral("12,345"));
        QCOMPARE(ReportPage::cellText(number, QVariant()), QStringLiteral("-"));
        ReportColumn percent{"share", "Share", ReportColumnType::Percent, true, {}};
        QCOMPARE(ReportPage::cellText(percent, 12.5), QStringLiteral("12.5%"));
    }

    void locksWithoutTheRightOrTheGate()
    {
        Shop shop("en");
        shop.fixture.session->settings().set("allow_tax", false);
        ReportPage *page = shop.open("vat");
        QVERIFY(page);
        QVERIFY(!page->isVisibleReport());
        QLabel *text = page->findChild<QLabel *>(QStringLiteral("reportLockText"));
        QVERIFY(text);
        QCOMPARE(text->text(), t("You do not have permission to view this report"));
        QVERIFY(!page->exportExcel());
        // The store refuses too.
        QVERIFY_THROWS_EXCEPTION(std::exception, page->store().load("vat", {}));
        QCOMPARE(page->store().total().value_or(-1), qint64(0));
    }

    void exportsTheWholeReport()
    {
        QString why;
        if (!XlsxPython::available(&why))
            QSKIP(qPrintable(why));
        Shop shop("en");
        ReportPage *page = shop.open("product-sales");
        QVERIFY(page);
        page->store().setPerPage(1);
        page->loadNow();
        QTRY_VERIFY(!page->isLoading()); // read on a worker
        QCOMPARE(page->store().data().size(), 1);
        QVERIFY(page->exportExcel());
        QTRY_VERIFY(!page->isBusy()); // written on a worker
        const QByteArray bytes = fileStore().read(QStringLiteral("exports/Product Sales Report - All Dates.xlsx"));
        QVERIFY(!bytes.isEmpty());
        const QJsonObject sheet = XlsxPython::read(bytes);
        QCOMPARE(sheet.value("merged").toArray().first().toString(), QStringLiteral("A1:I1"));
        const QJsonArray rows = sheet.value("rows").toArray();
        QCOMPARE(rows.at(0).toArray().at(0).toString(), QStringLiteral("Product Sales Report"));
        QCOMPARE(rows.at(1).toArray().at(0).toString(), QStringLiteral("All Dates"));
        QStringList products;
        for (const QJsonValue &row : rows)
            products.append(row.toArray().at(0).toString());
        QVERIFY(products.contains("Apple") && products.contains("Banana")); // every row, not the page
        const QJsonArray totals = rows.last().toArray();
        QCOMPARE(totals.at(0).toString(), QStringLiteral("Total"));
        // Product, SKU, Barcode, then the figures.
        QCOMPARE(totals.at(3).toDouble(), 6.0);
        QCOMPARE(totals.at(4).toDouble(), 180.0);
        QCOMPARE(totals.at(8).toDouble(), 80.0);
    }

    // A change of filter loads the report after a pause; until it has, the totals on hand are
    // those of the filters before: neither output starts, and both buttons say so.
    void outputWaitsForTheLoadToCome_data()
    {
        QTest::addColumn<bool>("printing");
        QTest::addRow("export") << false;
        QTest::addRow("print") << true;
    }

    void outputWaitsForTheLoadToCome()
    {
        QFETCH(bool, printing);
        Shop shop("en");
        ReportPage *page = shop.open("purchase");
        QVERIFY(page);
        page->loadNow();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), kLoadedMachineMs);
        auto *exportButton = page->findChild<QPushButton *>(QStringLiteral("reportExport"));
        auto *printButton = page->findChild<QPushButton *>(QStringLiteral("reportPrint"));
        QVERIFY(exportButton && printButton);
        QVERIFY(exportButton->isEnabled() && printButton->isEnabled());
        page->setSearch("Supplier One");
        QVERIFY(page->loadPending());
        QVERIFY(!exportButton->isEnabled());
        QVERIFY(!printButton->isEnabled());
        QVERIFY(printing ? !page->print() : !page->exportExcel());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), kLoadedMachineMs);
        QVERIFY(exportButton->isEnabled() && printButton->isEnabled());
    }

    // A return whose total carries the share of its purchase's discount is stored unrounded;
    // the cells of the sheet show cents, and so does the totals row under them.
    void exportedTotalsAreRoundedLikeTheirCells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<double>("expected");
        // Date, Purchase Number, Supplier, Subtotal, Tax, Total, Returns, Net.
        QTest::addRow("returns") << 6 << 21.08;
        QTest::addRow("net") << 7 << 178.92;
    }

    void exportedTotalsAreRoundedLikeTheirCells()
    {
        QFETCH(int, column);
        QFETCH(double, expected);
        QString why;
        if (!XlsxPython::available(&why))
            QSKIP(qPrintable(why));
        Shop shop("en");
        ReportShop::insert("purchase_returns", {{"purchase_id", shop.shop.pu1}, {"return_date", "2026-12-15 09:00:00"},
                                                {"grand_total", 10.079977061125}, {"paid_amount", 10.079977061125},
                                                {"branch_id", 1}});
        ReportPage *page = shop.open("purchase");
        QVERIFY(page);
        page->loadNow();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), kLoadedMachineMs);
        QVERIFY(page->exportExcel());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), kLoadedMachineMs);
        const QByteArray bytes = fileStore().read(QStringLiteral("exports/Purchase Report - All Dates.xlsx"));
        QVERIFY(!bytes.isEmpty());
        const QJsonArray rows = XlsxPython::read(bytes).value("rows").toArray();
        const QJsonArray totals = rows.last().toArray();
        QCOMPARE(totals.at(0).toString(), QStringLiteral("Total"));
        QCOMPARE(rows.at(rows.size() - 2).toArray().at(column).toDouble(), expected); // the one purchase
        QCOMPARE(totals.at(column).toDouble(), expected);
    }

    // The rows are read and the workbook written on a worker: the call returns at once with
    // the export button busy and the print refused until the file is saved.
    void exportRunsOnAWorker()
    {
        Shop shop("en");
        ReportPage *page = shop.open("product-sales");
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->exportExcel());
        auto *button = page->findChild<QPushButton *>(QStringLiteral("reportExport"));
        QVERIFY(button);
        QVERIFY(page->isBusy());
        QVERIFY(button->property("busy").toBool());
        QVERIFY(!button->isEnabled());
        QVERIFY(!page->print());
        QVERIFY(!page->exportExcel());
        QTRY_VERIFY(!page->isBusy());
        QVERIFY(!button->property("busy").toBool());
        QVERIFY(button->isEnabled());
        QVERIFY(!fileStore().read(QStringLiteral("exports/Product Sales Report - All Dates.xlsx")).isEmpty());
    }

    void printsLandscapeOnTheQueue()
    {
        if (!TestPrinter::available())
            QSKIP("the CUPS test queue is not running (scripts/print-queue.sh)");
        Shop shop("en");
        QString html;
        PrintLayout layout;
        PrintDispatch::setDialogRoute([&](const QString &document, const PrintSettings &, const PrintLayout &asked) {
            html = document;
            layout = asked;
        });
        ReportPage *page = shop.open("partners");
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->store().total().value_or(-1), qint64(1), kLoadedMachineMs);
        QVERIFY(page->print());
        QTRY_VERIFY_WITH_TIMEOUT(!html.isEmpty(), kLoadedMachineMs); // built on a worker
        PrintDispatch::setDialogRoute({});
        QCOMPARE(layout.documentName, QStringLiteral("Partners Report - All Dates"));
        QVERIFY(layout.page && layout.page->isLandscape());
        QCOMPARE(layout.marginMm.value_or(0), 12.0);
        QVERIFY(html.contains("font-size: 9px"));
        QVERIFY(html.contains("4px 5px"));

        const int before = TestPrinter::lastJobId();
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setPrinterName(TestPrinter::queue());
            PrintDialogRoute::applyLayout(printer, layout);
            DocumentRenderer::renderPages(html, printer);
        }
        const QStringList jobs = TestPrinter::jobFilesAfter(before, 1);
        QCOMPARE(jobs.size(), 1);
        const QList<QSizeF> pages = TestPrinter::pageSizesPt(jobs.first());
        QVERIFY(!pages.isEmpty());
        QVERIFY2(pages.first().width() > pages.first().height(), "landscape");
        QVERIFY(qAbs(pages.first().width() - 842) < 3 && qAbs(pages.first().height() - 595) < 3);
        const QString text = TestPrinter::text(jobs.first());
        QVERIFY2(text.contains("Partners Report"), qPrintable(text));
        QVERIFY(text.contains("Total"));
        QVERIFY(text.contains("Partner One"));
    }

    // A year's rows are read and laid into the document on a worker: when "Print" returns,
    // the page is busy ("Print" busy, "Export Excel" off and refused) and the dialog has
    // nothing yet; it gets the document on the window's thread, and the page is idle again.
    void printsOffTheWindowsThread()
    {
        Shop shop("en");
        ReportPage *page = shop.open("product-sales");
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->store().total().value_or(-1), qint64(2), kLoadedMachineMs);
        QString html;
        QThread *dialogThread = nullptr;
        PrintDispatch::setDialogRoute([&](const QString &document, const PrintSettings &, const PrintLayout &) {
            html = document;
            dialogThread = QThread::currentThread();
        });
        auto *printButton = page->findChild<QPushButton *>(QStringLiteral("reportPrint"));
        auto *exportButton = page->findChild<QPushButton *>(QStringLiteral("reportExport"));
        QVERIFY(printButton && exportButton);
        QVERIFY(page->print());
        QVERIFY(html.isEmpty());
        QVERIFY(page->isBusy());
        QVERIFY(printButton->property("busy").toBool());
        QVERIFY(!printButton->isEnabled() && !exportButton->isEnabled());
        QVERIFY(!page->exportExcel());
        QVERIFY(!page->print());
        QTRY_VERIFY_WITH_TIMEOUT(!html.isEmpty(), kLoadedMachineMs);
        PrintDispatch::setDialogRoute({});
        QCOMPARE(dialogThread, QThread::currentThread());
        QVERIFY(html.contains("Apple") && html.contains("Banana"));
        QVERIFY(!page->isBusy());
        QVERIFY(!printButton->property("busy").toBool());
        QVERIFY(printButton->isEnabled() && exportButton->isEnabled());
    }

    // A report of many pages through the real queue: every row once, in order, the head rows
    // on every page, the totals once at the end, and as many pages, each holding the same
    // rows, as the whole document laid out at once.
    void printsEveryRowOfALongReport_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("English") << false;
        QTest::newRow("Arabic, right to left") << true;
    }

    void printsEveryRowOfALongReport()
    {
        QFETCH(bool, rtl);
        if (!TestPrinter::available())
            QSKIP("the CUPS test queue is not running (scripts/print-queue.sh)");
        constexpr int Rows = 700;
        ReportData data;
        data.title = QStringLiteral("Long Report");
        data.subtitle = QStringLiteral("From 2026-01-01 To 2026-12-31");
        using Col = ReportColumnType;
        data.columns = {{"product", "Product", Col::Text, true, {}}, {"sku", "SKU", Col::Text, true, {}},
                        {"qty", "Qty Sold", Col::Qty, true, {}},     {"sales", "Sales", Col::Money, true, {}},
                        {"cost", "Cost", Col::Money, true, {}},      {"profit", "Profit", Col::Money, true, {}},
                        {"net", "Net Sales", Col::Money, true, {}}};
        for (int i = 1; i <= Rows; ++i) {
            // Every ninth name wraps onto a second line of its cell.
            const QString name = i % 9 ? QStringLiteral("Item%1").arg(i, 5, 10, QLatin1Char('0'))
                                       : QStringLiteral("Item%1 with a name long enough to wrap in its cell").arg(i, 5, 10, QLatin1Char('0'));
            data.rows.append({{"product", name}, {"sku", QStringLiteral("S-%1").arg(i)}, {"qty", i % 12 + 1}, {"sales", 10.0 + i},
                              {"cost", 7.0 + i}, {"profit", 3.0}, {"net", 10.0 + i}});
        }
        data.totals = {{"qty", 4550}, {"sales", 252350}, {"cost", 250250}, {"profit", 2100}, {"net", 252350}};
        data.totalsLabel = QStringLiteral("GrandTotal");
        data.meta.storeName = QStringLiteral("Corner Shop");
        data.meta.currency = QStringLiteral("EGP");
        data.meta.printedAt = QStringLiteral("2027-01-01 09:00");
        data.meta.rtl = rtl;
        const QString html = ReportPrintDocument::html(data, rtl, rtl ? "ar" : "en");
        const PrintLayout layout = ReportPrintDocument::layout(data);

        // The whole document laid out at once, as the pages used to be cut.
        QTemporaryDir dir;
        const QString reference = dir.filePath("whole.pdf");
        pdfpages::writeWhole(html, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter),
                             reference);
        const int wholePages = int(TestPrinter::pageSizesPt(reference).size());
        QVERIFY(wholePages > 10);

        const int before = TestPrinter::lastJobId();
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setPrinterName(TestPrinter::queue());
            PrintDialogRoute::paint(printer, html, layout);
        }
        const QStringList jobs = TestPrinter::jobFilesAfter(before, 1, 60000);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(int(TestPrinter::pageSizesPt(jobs.first()).size()), wholePages);
        const QString text = TestPrinter::text(jobs.first());
        QCOMPARE(int(text.count(data.title)), wholePages);
        QCOMPARE(int(text.count("GrandTotal")), 1);
        // The rows each page shows, inside its printable area: a row cut by the page's foot
        // also lies, clipped, in the margins, where pdftotext would read it.
        static const QRegularExpression item("Item\\d{5}");
        const QRectF printable(34, 34, 774, 527);
        QStringList all;
        for (int p = 1; p <= wholePages; ++p) {
            const QStringList rows = pdfpages::matchesOnPage(jobs.first(), p, item, printable);
            QVERIFY2(!rows.isEmpty(), qPrintable(QString("page %1 holds no row").arg(p)));
            QCOMPARE(rows, pdfpages::matchesOnPage(reference, p, item, printable));
            all += rows;
        }
        // Every row once and in order: the pages hold consecutive runs of them.
        QStringList expected;
        for (int i = 1; i <= Rows; ++i)
            expected.append(QStringLiteral("Item%1").arg(i, 5, 10, QLatin1Char('0')));
        QCOMPARE(all, expected);
    }
};

QTEST_MAIN(TestReportPages)
#include "tst_ReportPages.moc"
