#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ListPage.h"
#include "app/shell/ui/root/SubsystemPages.h"
#include "app/shell/ui/layout/Avatar.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// A supplier's name as a wholesaler registers it: longer than a details row is wide.
const QString kLongName = QStringLiteral("Al Noor Trading and Distribution Company for Foodstuffs, Detergents and Household "
                                         "Supplies - Main Warehouse, Industrial Zone");

// One record of every list whose details are looked at, each named kLongName.
void seed(qint64 adminId)
{
    const qint64 category = QueryBuilder::table("categories").insert({{"name", kLongName}}).lastInsertId;
    const qint64 product = QueryBuilder::table("products")
                               .insert({{"name", kLongName}, {"product_type", "single"}, {"sale_price", 12.5}, {"cost_price", 8},
                                        {"allow_stock", 1}, {"is_active", 1}, {"category_id", category}})
                               .lastInsertId;
    QueryBuilder::table("stock_movements")
        .insert({{"branch_id", 1}, {"product_id", product}, {"type", "in"}, {"quantity", 20}, {"unit_cost", 8},
                 {"reason", "purchase"}, {"occurred_at", "2026-12-01 08:00:00"}});
    QueryBuilder::table("contacts")
        .insert({{"type", "supplier"}, {"name", kLongName}, {"contact_number", 1}, {"mobile", "01001234567"}});
    const qint64 role = ScreenFixture::addRole(kLongName, {"home.view"});
    ScreenFixture::addUser("clerk", "secret1", false, role, kLongName);
    const qint64 representative = ScreenFixture::addUser("omar", "secret1", false, role, QStringLiteral("Omar Khaled"));
    QueryBuilder::table("users").where("id", representative).update({{"type", "representative"}, {"mobile", "01001234567"},
                                                                     {"commission_type", "percent"}, {"commission_value", 2.5},
                                                                     {"latitude", 30.0444}, {"longitude", 31.2357},
                                                                     {"location_source", "gps"},
                                                                     {"location_updated_at", "2026-12-16 09:00:00"}});
    // A completed sale of his with 4.5 of commission still to pay.
    QueryBuilder::table("sales").insert({{"invoice_number", 1}, {"status", "completed"}, {"invoice_date", "2026-12-15 10:00:00"},
                                         {"grand_total", 90}, {"subtotal", 90}, {"paid_amount", 90}, {"representative_id", representative},
                                         {"representative_commission", 6}, {"paid_representative_commission", 1.5},
                                         {"cashier_id", adminId}});
    QueryBuilder::table("digital_scales").insert({{"name", kLongName}, {"prefix", "21"}});
}

DialogShow *openShown()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<DialogShow *>(top); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The row captions of `dialog` in order.
QStringList captions(const DialogShow *dialog)
{
    QStringList list;
    for (const QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("showLabel")))
        list << label->text();
    return list;
}

} // namespace

// Each list's details dialog as a user opens it, from the first row's "Show Record", on a
// laptop's screen in both languages: the line under its title, and every value whole inside
// the dialog (a long name wraps onto as many lines as it needs, it is never cut).
class DetailsDialogsTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void initTestCase() { registerSubsystemPages(); }

    void leadAndWholeValues_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("route");
        for (const char *locale : {"ar", "en"})
            for (const char *route : {"categories.index", "products.index", "stock-movements.index", "suppliers.index",
                                      "users.index", "roles.index", "digital-scales.index", "representatives.index"})
                QTest::addRow("%s %s", locale, route) << QString(locale) << QString(route);
    }
    void leadAndWholeValues()
    {
        QFETCH(QString, locale);
        QFETCH(QString, route);
        ScreenFixture fixture(locale);
        fixture.signInOnboardedAdmin();
        for (const char *key : {"allow_representatives", "allow_digital_scale", "allow_category"})
            fixture.session->settings().set(key, true);
        fixture.session->settings().load(true);
        seed(fixture.session->auth().userId().value());
        fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push(route));
        auto *page = fixture.page<ListPage>();
        QVERIFY(page);
        QTRY_VERIFY(page->table()->model()->rowCount() > 0);
        // The row named so, or the only one.
        int row = 0;
        for (int r = 0; r < page->table()->model()->rowCount(); ++r) {
            const SqlRow record = page->table()->model()->row(r);
            if (record.contains("name") && record.text("name") == kLongName)
                row = r;
        }
        QMenu *menu = page->table()->actionMenu(row);
        auto *show = menu->findChild<QAction *>(QStringLiteral("show"));
        QVERIFY(show && show->isEnabled());
        show->trigger();
        delete menu;
        DialogShow *dialog = nullptr;
        QTRY_VERIFY((dialog = openShown()));
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(dialog), QStringLiteral("details-%1-%2").arg(locale, route)));

        auto *lead = dialog->findChild<QLabel *>(QStringLiteral("dialogSubtitle"));
        QVERIFY2(lead, "no line under the title");
        QCOMPARE(lead->text(), t("View the record details below"));

        bool named = false;
        for (const QLabel *value : dialog->findChildren<QLabel *>(QStringLiteral("showValue"))) {
            if (!value->isVisibleTo(dialog))
                continue;
            named = named || value->text().contains(kLongName);
            const QRect placed(value->mapTo(dialog, QPoint()), value->size());
            // Within the dialog's sides (a tall body scrolls, so rows may be below its fold).
            QVERIFY2(placed.left() >= 0 && placed.right() < dialog->width(), qPrintable(value->text()));
            // Every line the text takes at the width it was given.
            QVERIFY(value->wordWrap());
            QVERIFY2(value->height() >= value->heightForWidth(value->width()),
                     qPrintable(QStringLiteral("%1: %2 high for %3").arg(value->text()).arg(value->height()).arg(value->heightForWidth(value->width()))));
        }
        if (route != QLatin1String("stock-movements.index") && route != QLatin1String("representatives.index"))
            QVERIFY2(named, "the long name is not among the values");
        dialog->close();
    }

    // A representative's details are an account's, with his commission and position: the
    // picture, whether he is an administrator, what he is still owed, and the coordinates
    // read left to right on an Arabic screen.
    void representativeDetails_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << QString("ar");
        QTest::newRow("en") << QString("en");
    }
    void representativeDetails()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        fixture.signInOnboardedAdmin();
        fixture.session->settings().set("allow_representatives", true);
        fixture.session->settings().load(true);
        seed(fixture.session->auth().userId().value());
        fixture.show(QSize(1366, 768));
        QVERIFY(fixture.session->router().push("representatives.index"));
        auto *page = fixture.page<ListPage>();
        QVERIFY(page);
        QTRY_COMPARE(page->table()->model()->rowCount(), 1);
        DialogShow *dialog = page->openShow(page->table()->model()->row(0));
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<Avatar *>(QStringLiteral("userAvatar")));
        const QStringList expected{t("Id"), t("Name"), t("Role"), t("Email"), t("Username"), t("Mobile"), t("Is Admin"), t("Is Active"),
                                   t("Commission"), t("Unpaid Commission"), t("Last Location"), t("Location Source"),
                                   t("Location Updated At"), t("Last Login At"), t("Updated At"), t("Created At")};
        QCOMPARE(captions(dialog), expected);
        QStringList values;
        for (const QLabel *value : dialog->findChildren<QLabel *>(QStringLiteral("showValue")))
            values << value->text();
        const auto valueOf = [&](const QString &caption) {
            // The captions with a widget beside them (the state tags) have no text value.
            QStringList texts = captions(dialog);
            texts.removeAll(t("Is Admin"));
            texts.removeAll(t("Is Active"));
            return values.value(int(texts.indexOf(caption)));
        };
        QVERIFY2(valueOf(t("Unpaid Commission")).startsWith(QStringLiteral("4.50")), qPrintable(valueOf(t("Unpaid Commission"))));
        QCOMPARE(valueOf(t("Location Source")), t("Device GPS"));
        // The coordinates isolated left to right, whatever the page's direction.
        QCOMPARE(valueOf(t("Last Location")), QString(QChar(0x2066)) + "30.044400, 31.235700" + QChar(0x2069));
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(dialog), QStringLiteral("details-representative-%1").arg(locale)));
        // And its last rows, the body scrolled to its end on a laptop's height.
        if (auto *body = dialog->findChild<QScrollArea *>(QStringLiteral("dialogBodyScroll"))) {
            body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
            QApplication::processEvents();
            QVERIFY(Screenshots::save(Screenshots::grab(dialog), QStringLiteral("details-representative-end-%1").arg(locale)));
        }
        dialog->close();
    }
};

QTEST_MAIN(DetailsDialogsTest)
#include "tst_DetailsDialogs.moc"
