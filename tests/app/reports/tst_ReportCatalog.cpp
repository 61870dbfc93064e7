/*
 * Checks the report catalogue without a window or a seeded shop: its order, ids and rights against
 * the menu and the router, then the column, sort and summary definitions that pages are built
 * from. Reports are looked up by id, and an id that is not in the catalogue must give empty
 * answers instead of failing. Visibility is tested with small callbacks standing for the user's
 * rights and the shop's switches.
 */
#include "app/reports/ReportCatalog.h"
#include "app/shell/MenuModel.h"
#include "app/shell/Router.h"

#include <QtTest>

// The catalogue against the menu and the routes, and the definitions the page is built from.
class TestReportCatalog : public QObject
{
    Q_OBJECT

private slots:
    // Walks the catalogue, the Reports menu group and the router's id list side by side by index,
    // so the three must agree in order as well as in content. Adding or moving a report means
    // changing all of them together.
    void agreesWithTheMenuAndTheRoutes()
    {
        // Grants every permission and gate, so no menu entry is hidden and the counts can be
        // compared.
        const auto all = [](const QString &) { return true; };
        const QList<MenuEntry> menu = MenuModel::menuItems(all, all, {});
        const MenuEntry *reports = nullptr;
        for (const MenuEntry &group : menu)
            if (group.labelKey == QLatin1String("Reports"))
                reports = &group;
        QVERIFY(reports);
        const QList<ReportDescriptor> &catalogue = ReportCatalog::reports();
        // The sizes are settled first: a failed QCOMPARE leaves the test, so the indexed reads in
        // the loop stay in range.
        QCOMPARE(reports->children.size(), catalogue.size());
        QCOMPARE(Router::REPORT_IDS().size(), catalogue.size());
        for (int i = 0; i < catalogue.size(); ++i) {
            const ReportDescriptor &report = catalogue.at(i);
            const MenuEntry &entry = reports->children.at(i);
            QCOMPARE(entry.labelKey, report.title);
            QCOMPARE(entry.icon, report.icon);
            QCOMPARE(entry.route, ReportCatalog::routeName(report.id));
            QCOMPARE(entry.permission, report.ability);
            QCOMPARE(entry.gate, report.gate);
            QCOMPARE(Router::REPORT_IDS().at(i), report.id);
            const RouteDef *route = Router::find(ReportCatalog::routeName(report.id));
            QVERIFY(route);
            QCOMPARE(route->report, report.id);
            // Compares addresses: find() has to return the catalogue's own element, not a copy.
            QCOMPARE(ReportCatalog::find(report.id), &report);
            QVERIFY(!ReportCatalog::definition(report.id, {}).columns.isEmpty());
            // Each row reads its report one way: a statement, or rows computed in memory.
            QVERIFY2(ReportCatalog::isInMemory(report.id) != ReportCatalog::statement(report.id, {}).has_value(),
                     qPrintable(report.id));
        }
        QVERIFY(!ReportCatalog::find("nope"));
        QVERIFY(!ReportCatalog::statement("nope", {}));
        QVERIFY(ReportCatalog::memoryRows("nope", {}).isEmpty());
    }

    // The two flags say whether the shop shows SKUs and barcodes. Product reports put the chosen
    // codes right after the product name, and customer-due ignores both flags.
    void productCodesFollowTheProduct_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("sku");
        QTest::addColumn<bool>("barcode");
        QTest::addColumn<QStringList>("firstColumns");
        QTest::newRow("barcode without sku") << "product-sales" << false << true << QStringList{"product", "barcode", "qty"};
        QTest::newRow("both") << "current-stock" << true << true << QStringList{"product", "sku", "barcode", "category"};
        QTest::newRow("neither") << "low-stock" << false << false << QStringList{"product", "qty", "min"};
        QTest::newRow("sku only") << "near-expiry" << true << false << QStringList{"product", "sku", "qty"};
        QTest::newRow("not a product report") << "customer-due" << true << true << QStringList{"customer", "phone", "mobile"};
    }
    void productCodesFollowTheProduct()
    {
        QFETCH(QString, id);
        QFETCH(bool, sku);
        QFETCH(bool, barcode);
        QFETCH(QStringList, firstColumns);
        const ReportDefinition definition = ReportCatalog::definition(id, {{}, sku, barcode});
        QStringList fields;
        for (const ReportColumn &column : definition.columns)
            fields.append(column.field);
        // Looks at the leading columns alone, so the later columns of a report can change without
        // touching this table.
        QCOMPARE(fields.mid(0, firstColumns.size()), firstColumns);
        // Code columns can be shown but not sorted by, whichever flags brought them in.
        for (const ReportColumn &column : definition.columns)
            if (column.field == QLatin1String("sku") || column.field == QLatin1String("barcode"))
                QVERIFY(!column.sortable);
    }

    void sortOptionsAreTheSortableColumns()
    {
        // Both codes are switched on here, and neither turns up among the sort options below.
        const ReportDefinition definition = ReportCatalog::definition("near-expiry", {{}, true, true});
        QStringList options;
        for (const ReportSortOption &option : definition.sortOptions)
            options.append(option.value + QLatin1Char(':') + option.dir);
        // Each option brings its own first direction: names and dates start ascending, quantities
        // descending.
        QCOMPARE(options, (QStringList{"product:asc", "qty:desc", "expiry_date:asc", "days_left:asc"}));
        QCOMPARE(definition.sortDefault, QStringLiteral("expiry_date"));
        QCOMPARE(definition.periodType, QStringLiteral("snapshot"));
        QVERIFY(definition.select);
        QCOMPARE(definition.select->key, QStringLiteral("graceDays"));
        QCOMPARE(definition.select->options.size(), 6);
        QCOMPARE(definition.select->options.at(1).label, QStringLiteral("Expired from 7 days"));

        const ReportDefinition cash = ReportCatalog::definition("cash-register", {});
        QCOMPARE(cash.defaultDirFor("date"), QStringLiteral("desc"));
        QCOMPARE(cash.defaultDirFor("cashier"), QStringLiteral("asc"));
        // A field the report does not have falls back to descending.
        QCOMPARE(cash.defaultDirFor("unknown"), QStringLiteral("desc"));
        QVERIFY(cash.isRange());
        QCOMPARE(ReportCatalog::definition("marketers", {}).summaryColumns, 4);
        QCOMPARE(ReportCatalog::definition("marketers", {}).sortDefault, QStringLiteral("profit"));

        // An unknown id gives a usable but empty definition, so a caller has no null to handle.
        const ReportDefinition unknown = ReportCatalog::definition("nope", {});
        QCOMPARE(unknown.periodType, QStringLiteral("snapshot"));
        QVERIFY(unknown.columns.isEmpty() && unknown.summary.isEmpty() && !unknown.search && !unknown.select &&
                !unknown.dateRange);
    }

    // Builds the cards from hand-made aggregates, which keeps the rounding and the margin rule
    // apart from any query.
    void summaryCards()
    {
        const QList<ReportSummaryItem> items = ReportCatalog::definition("profit", {}).summary;
        ReportAggregates aggregates;
        aggregates.count = 3;
        // Sales of 10.005 must come out as 10.01, rounded to cents. With net revenue at 0 the
        // margin has no divisor and is given as 0.
        aggregates.sums = {{"sales", 10.005}, {"net", 1}, {"net_revenue", 0}};
        QList<ReportSummaryCard> cards = ReportCatalog::summary(aggregates, items);
        QCOMPARE(cards.size(), 6);
        QCOMPARE(cards.first().value, 10.01);
        QCOMPARE(cards.last().type, ReportColumnType::Percent);
        QCOMPARE(cards.last().value, 0.0); // nothing sold: no margin
        aggregates.sums["net_revenue"] = 3;
        // Net 1 over net revenue 3 is 33.33 percent, shown with one decimal as 33.3.
        QCOMPARE(ReportCatalog::summary(aggregates, items).last().value, 33.3);
        const QList<ReportSummaryCard> stock =
            ReportCatalog::summary(aggregates, ReportCatalog::definition("current-stock", {}).summary);
        // The first stock card takes the row count, 3, and is a plain number, not money.
        QCOMPARE(stock.first().value, 3.0);
        QCOMPARE(stock.first().type, ReportColumnType::Number);
    }

    // A report shows when its permission is held and its gate, if it has one, is on. The expense
    // row proves that a switched-off gate does not matter to a report without one.
    void visibility_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<bool>("gateOn");
        QTest::addColumn<bool>("visible");
        QTest::newRow("vat, allowed, tax on") << "vat" << true << true << true;
        QTest::newRow("vat, allowed, tax off") << "vat" << true << false << false;
        QTest::newRow("vat, not allowed, tax on") << "vat" << false << true << false;
        QTest::newRow("ungated, allowed, gate off") << "expense" << true << false << true;
        QTest::newRow("unknown") << "nope" << true << true << false;
    }
    void visibility()
    {
        QFETCH(QString, id);
        QFETCH(bool, permitted);
        QFETCH(bool, gateOn);
        QFETCH(bool, visible);
        const ReportDescriptor *report = ReportCatalog::find(id);
        // The callbacks say yes solely to this report's own ability and gate, so asking about
        // another name would hide it. The test on report comes before the dereference because
        // find() returns null for "nope".
        const auto permission = [&](const QString &name) { return permitted && report && name == report->ability; };
        const auto gate = [&](const QString &key) { return gateOn && report && key == report->gate; };
        QCOMPARE(ReportCatalog::isVisible(id, permission, gate), visible);
    }
};

// No widgets are created, so a QCoreApplication without a GUI is enough.
QTEST_GUILESS_MAIN(TestReportCatalog)
#include "tst_ReportCatalog.moc"
