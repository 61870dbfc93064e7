#include "../HostPrinting.h"
#include "../LabelPages.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/TestPrinter.h"

#include "app/i18n/Translator.h"
#include "app/printing/ui/PrintLabelsDialog.h"
#include "app/printing/ui/PrintingRoutes.h"
#include "app/shell/SettingStore.h"
#include "app/data/QueryBuilder.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>


// The labels of a received purchase, printed from its label dialog for real: a code the
// saved sticker holds prints as bars, a code too dense for it as its digits alone, and the
// dialog names that code before Print is pressed.
namespace {

const QString Queue = QStringLiteral("Quvenda_PurchaseLabels");
const QString Fits = QStringLiteral("4006381333931");
const QString TooDense = QStringLiteral("123456789012345678901234567890");

qint64 addProduct(const QString &name, const QString &barcode)
{
    return QueryBuilder::table("products").insert({{"name", name}, {"barcode", barcode}, {"sale_price", 12.5}, {"is_active", 1}}).lastInsertId;
}

} // namespace

class tst_PurchaseLabelRoute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dialogNamesTheCodesWithoutBarsAndPrintsThem();

private:
    HostPrinting m_host;
};

void tst_PurchaseLabelRoute::initTestCase()
{
    QVERIFY2(TestPrinter::ensureQueue(Queue), "the CUPS test queue could not be set up: run scripts/print-queue.sh");
}

void tst_PurchaseLabelRoute::dialogNamesTheCodesWithoutBarsAndPrintsThem()
{
    ScreenFixture fixture("ar");
    registerPrintingPages();
    fixture.signInOnboardedAdmin();
    RouterView &view = fixture.show(QSize(1366, 768));
    SettingStore &settings = fixture.session->settings();
    settings.set("allow_barcode", true);
    settings.set("store_name", QString::fromUtf8("سوق الحي"));
    settings.set("label_options", QJsonObject{{"preset", "roll_38x25"}, {"show_store_name", true}, {"show_name", true},
                                              {"show_price", true}, {"show_code", true}});
    settings.set("invoice_options", QJsonObject{{"print_mode", "silent"}, {"printer_name", Queue}});
    const qint64 fitting = addProduct(QString::fromUtf8("كريستال 80 جم"), Fits);
    const qint64 dense = addProduct(QString::fromUtf8("الوادي 1 لتر"), TooDense);

    auto *dialog = new PrintLabelsDialog(*fixture.session, {{fitting, QVariant(), 2, 1, "", ""}, {dense, QVariant(), 1, 1, "", ""}}, &view);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    QCOMPARE(dialog->rows().size(), 2);
    // Before anything prints, the dialog names the code that will come out without bars.
    auto *note = dialog->findChild<QLabel *>("labelsWithoutBars");
    QVERIFY(note);
    QVERIFY(note->isVisible());
    QVERIFY2(note->text().startsWith(t("Printed as digits only, without bars")), qPrintable(note->text()));
    QVERIFY(note->text().contains(TooDense));
    QVERIFY(!note->text().contains(Fits));
    QVERIFY(Screenshots::save(dialog->grab().toImage(), "printing-purchase-labels-without-bars-ar"));

    const int before = TestPrinter::lastJobId(Queue);
    QPushButton *print = dialog->findChild<QPushButton *>("printLabels");
    QVERIFY(print && print->isEnabled());
    print->click();
    const QStringList jobs = TestPrinter::jobFilesAfter(Queue, before, 1, 20000);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(TestPrinter::pageSizesPt(jobs.first()).size(), 3);
    // The two labels of the code that fits read back as bars; the dense one is its digits.
    for (int page = 1; page <= 2; ++page)
        QCOMPARE(labelpages::decode(labelpages::pagePicture(jobs.first(), page, 203)), Fits);
    QCOMPARE(labelpages::decode(labelpages::pagePicture(jobs.first(), 3, 203)), QString());
    // (A code wider than the sticker runs onto a second line.)
    QVERIFY(labelpages::pageText(jobs.first(), 3).remove(QRegularExpression(QStringLiteral("[\\s\\p{Cf}]"))).contains(TooDense));
}

QTEST_MAIN(tst_PurchaseLabelRoute)
#include "tst_PurchaseLabelRoute.moc"
