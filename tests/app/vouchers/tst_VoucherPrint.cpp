#include "VoucherFixture.h"

#include "app/i18n/Translator.h"
#include "app/printing/HostPrinting.h"
#include "app/printing/PrintDispatch.h"
#include "app/shell/SettingStore.h"
#include "app/vouchers/VoucherDocument.h"
#include "app/vouchers/VoucherPrint.h"
#include "support/Screenshots.h"
#include "support/TestPrinter.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A shop with its identity, a customer with one open sale, and a receipt of 1250.5 in cash.
struct PrintFixture : VoucherFixture
{
    PrintFixture()
    {
        SettingStore &settings = session->settings();
        settings.set("currency", "SAR");
        settings.set("rounding_digits", 2);
        settings.set("store_name", "Nour Grocery");
        settings.set("address", "King Fahd Road, Riyadh");
        settings.set("phone", "011 555 0101");
        settings.set("mobile", "0555 010 101");
        settings.set("tax_number", "300012345600003");
        customer = LedgerFixture::addContact("customer", 1500, 0, "Huda Market");
        sale = VoucherFixture::addSale(customer, 1000, 0, "2026-01-01");
        VoucherInput in = VoucherFixture::input("receipt", customer, 1250.5);
        in.voucherDate = "2026-06-14";
        in.reference = "CHQ-7781";
        id = vouchers->save(in).id;
    }
    qint64 customer = 0;
    qint64 sale = 0;
    qint64 id = 0;
};

QString htmlOf(PrintFixture &fx)
{
    VoucherDocument::Input input;
    input.voucher = fx.voucher(fx.id);
    input.allocations = vouchers::voucherAllocations(fx.id);
    input.settings = PrintSettings::fromStore(fx.session->settings());
    return voucherDocumentHtml(input);
}

} // namespace

class TestVoucherPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!TestPrinter::available())
            QFAIL("the CUPS test queue is missing: run scripts/print-queue.sh");
    }
    void cleanup() { Translator::instance().setLocale("en"); }

    void documentParts()
    {
        PrintFixture fx;
        Translator::instance().setLocale("en");
        const QString html = htmlOf(fx);
        QVERIFY(html.contains("Only one thousand two hundred and fifty SAR and 50/100"));
        QVERIFY(html.contains("Received from"));
        QVERIFY(html.contains("Huda Market"));
        QVERIFY(html.contains("Settled documents"));
        QVERIFY(html.contains("Kept on account balance"));
        QVERIFY(html.contains("CHQ-7781"));
        QVERIFY(html.contains("011 555 0101 / 0555 010 101"));
        QVERIFY(html.contains("Payer"));
        QVERIFY(!html.contains("Notes"));
        QVERIFY(!html.contains("data:image/png"));

        // Nothing settled: no table, even with everything kept on the account.
        const qint64 other = LedgerFixture::addContact("customer", 0, 0, "<b>Sami</b>");
        VoucherInput in = VoucherFixture::input("payment", other, 80, "transfer");
        in.notes = "a & b";
        const qint64 bare = fx.vouchers->save(in).id;
        VoucherDocument::Input input;
        input.voucher = fx.voucher(bare);
        input.allocations = vouchers::voucherAllocations(bare);
        const QString plain = voucherDocumentHtml(input);
        QVERIFY(!plain.contains("Settled documents"));
        QVERIFY(plain.contains("Paid to"));
        QVERIFY(plain.contains("Recipient"));
        QVERIFY(plain.contains("&lt;b&gt;Sami&lt;/b&gt;"));
        QVERIFY(plain.contains("a &amp; b"));
        QVERIFY(plain.contains(">Transfer<"));

        // Arabic pages write the amount in Arabic words, right to left.
        Translator::instance().setLocale("ar");
        const QString arabic = htmlOf(fx);
        QVERIFY(arabic.contains("dir=\"rtl\""));
        QVERIFY(arabic.contains(QStringLiteral("فقط ألف ومائتان وخمسون SAR و50/100 لا غير")));
    }

    void stampIsAPicture()
    {
        const QImage stamp = VoucherDocument::stampImage("Cancelled");
        QVERIFY(!stamp.isNull());
        // Turned: the top-left corner is clear, red ink sits around the middle.
        QCOMPARE(qAlpha(stamp.pixel(1, 1)), 0);
        int red = 0;
        for (int x = 0; x < stamp.width(); ++x) {
            const QRgb pixel = stamp.pixel(x, stamp.height() / 2);
            if (qAlpha(pixel) > 0 && qRed(pixel) > qBlue(pixel))
                ++red;
        }
        QVERIFY(red > 0);
        QVERIFY(Screenshots::save(stamp, "voucher-stamp"));
    }

    // The voucher goes to the dialog on A4 with its name; printed on the test queue the
    // page reads the amount in words and, once cancelled, the reason.
    void a4OnTheTestQueue()
    {
        HostPrinting host;
        PrintFixture fx;
        Translator::instance().setLocale("en");
        PrintDispatch dispatch;
        QSignalSpy dialog(&dispatch, &PrintDispatch::dialogLayoutRequested);
        QSignalSpy queued(&dispatch, &PrintDispatch::queued);
        VoucherPrint::printVoucher(*fx.session, fx.voucher(fx.id), &dispatch);
        QCOMPARE(dialog.size(), 1);
        const PrintLayout layout = dialog.first().at(1).value<PrintLayout>();
        QVERIFY(layout.page);
        QCOMPARE(layout.page->widthMm, 210.0);
        QCOMPARE(layout.page->heightMm, 297.0);
        QCOMPARE(layout.marginMm.value_or(0), 14.0);
        QCOMPARE(layout.documentName, QStringLiteral("Receipt Voucher VCH-00001"));

        const auto printed = [&](const QString &html) {
            const int before = TestPrinter::lastJobId();
            const qsizetype jobs = queued.size();
            dispatch.printSilently(html, PrintSettings::fromStore(fx.session->settings()), TestPrinter::queue(), layout.page);
            [&] { QTRY_COMPARE_WITH_TIMEOUT(queued.size(), jobs + 1, 15000); }();
            const QStringList files = TestPrinter::jobFilesAfter(before, 1);
            return files.isEmpty() ? QString() : files.first();
        };
        const QString active = printed(dialog.first().at(0).toString());
        QVERIFY(!active.isEmpty());
        const QList<QSizeF> pages = TestPrinter::pageSizesPt(active);
        QCOMPARE(pages.size(), 1);
        QVERIFY(qAbs(pages.first().width() - 595.3) < 2 && qAbs(pages.first().height() - 841.9) < 2);
        QString text = TestPrinter::text(active).simplified();
        QVERIFY2(text.contains("Only one thousand two hundred and fifty SAR and 50/100"), qPrintable(text));
        QVERIFY2(text.contains("Receipt Voucher"), qPrintable(text));
        QVERIFY2(text.contains("VCH-00001"), qPrintable(text));
        QVERIFY2(!text.contains("Cancelled"), qPrintable(text));

        fx.vouchers->cancel(fx.voucher(fx.id), "Wrong customer");
        VoucherPrint::printVoucher(*fx.session, fx.voucher(fx.id), &dispatch);
        QCOMPARE(dialog.size(), 2);
        const QString cancelled = printed(dialog.at(1).at(0).toString());
        text = TestPrinter::text(cancelled).simplified();
        QVERIFY2(text.contains(QStringLiteral("Cancelled — Wrong customer")), qPrintable(text));
        // No settled table once the cancel took the payments back.
        QVERIFY2(!text.contains("Settled documents"), qPrintable(text));
        // The rendered page, to look at the stamp.
        QProcess render;
        render.start("pdftoppm", {"-png", "-r", "60", "-singlefile", cancelled, Screenshots::dir() + "/voucher-a4-cancelled"});
        QVERIFY(render.waitForFinished(30000));
        // The same page right to left, in Arabic words.
        Translator::instance().setLocale("ar");
        VoucherPrint::printVoucher(*fx.session, fx.voucher(fx.id), &dispatch);
        const QString arabic = printed(dialog.last().at(0).toString());
        QVERIFY(!arabic.isEmpty());
        render.start("pdftoppm", {"-png", "-r", "60", "-singlefile", arabic, Screenshots::dir() + "/voucher-a4-cancelled-ar"});
        QVERIFY(render.waitForFinished(30000));
    }
};

QTEST_MAIN(TestVoucherPrint)
#include "tst_VoucherPrint.moc"
