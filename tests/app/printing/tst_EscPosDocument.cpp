/*
 * Checks the ESC/POS bytes produced for receipts and shift reports, then follows silent Bluetooth
 * printing from request to printer. A print request goes from PrintDispatch through HostBridge and
 * CommandDispatcher to the Bluetooth print service, whose loopback port leads to a RecordingPeer
 * standing in for the printer. That chain is rebuilt around each test, while the Bluetooth route
 * with its fake painter is set once for the whole run. Sample documents come from DocumentSamples,
 * and the locale must be chosen before a document is built because its labels depend on it.
 * Failures are checked as notices, with their exact wording.
 */
#include "app/i18n/Translator.h"
#include "app/printing/BluetoothPrinting.h"
#include "app/printing/EscPosBuilder.h"
#include "app/printing/EscPosDocument.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/PrinterText.h"
#include "DocumentSamples.h"
#include "EscPosPicture.h"
#include "host/BridgeState.h"
#include "host/HostBridge.h"
#include "host/btprint/BtPrintService.h"
#include "host/dispatch/CommandDispatcher.h"
#include "host/dispatch/CommandError.h"
#include "host/dispatch/HostEvents.h"
#include "host/print/engine/DocumentRenderer.h"
#include "support/LoopbackPort.h"
#include "support/RecordingPeer.h"

#include <QBuffer>
#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Appending value by value keeps zero bytes and values above 127 in place, which text literals
// make easy to get wrong.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values)
        out.append(char(value));
    return out;
}

// The PNG goes into memory and comes back as a data URL, the form in which the settings carry a
// logo, so no image file is needed.
QString blackLogo(int width, int height)
{
    QImage logo(width, height, QImage::Format_ARGB32);
    logo.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The expected two-column lines come from EscPosBuilder itself. Comparisons against them therefore
// check which texts, width and direction a document chose, not how the builder pads a line.
QByteArray columns(int width, const QString &left, const QString &right, bool rtl)
{
    return EscPosBuilder(width).columns(left, right, rtl).out();
}

// This is the text form of the number 0x010203040506 that init() maps to the peer. Change both
// together, or jobs for this address no longer reach the peer.
const QString Printer = QStringLiteral("01:02:03:04:05:06");

} // namespace

class tst_EscPosDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void receiptStartsAndEnds_data();
    void receiptStartsAndEnds();
    void receiptLines();
    void arabicReceiptIsMirrored();
    void shiftReportFigures();
    void silentBluetoothReachesThePrinter_data();
    void silentBluetoothReachesThePrinter();
    void failuresBecomeNotices_data();
    void failuresBecomeNotices();
    void captureOfAnotherWidthIsScaled();
    void printerListFailureText();
    void arabicReceiptAsPrinted();

private:
    // Later members are built from earlier ones: the dispatcher takes the state by reference, and
    // the bridge takes the dispatcher and the events. Keep creation in this order and destruction
    // in reverse.
    std::unique_ptr<RecordingPeer> m_peer;
    std::shared_ptr<LoopbackPort> m_port;
    std::unique_ptr<BridgeState> m_state;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    std::unique_ptr<HostEvents> m_events;
    std::unique_ptr<HostBridge> m_bridge;
};

// The route is set on PrintDispatch as a whole, not on one dispatch object, so setting it once
// serves every test. Its painter ignores the HTML apart from the word "unpaintable", which makes
// it throw and so gives the failure test a rendering error on demand.
void tst_EscPosDocument::initTestCase()
{
    PrintDispatch::setBluetoothRoute(BluetoothPrinting::route([](const QString &html, int width) {
        if (html.contains("unpaintable"))
            throw CommandError("no fonts");
        // Thirty rows are more than one band of 24, so the job has a full band and a short one.
        // The single black dot at the top left makes the result distinguishable from a blank page.
        QImage image(width, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setPixel(0, 0, qRgb(0, 0, 0));
        return image;
    }));
}

// Each test gets a fresh peer, port and command chain, so jobs recorded by one test cannot be
// counted in the next.
void tst_EscPosDocument::init()
{
    // Some tests switch to Arabic and do not switch back, so English has to be restored here
    // before each test.
    Translator::instance().setLocale("en");
    m_peer = std::make_unique<RecordingPeer>();
    m_port = std::make_shared<LoopbackPort>(StreamSender::Timeouts{300ms, 2000ms});
    // Only this address is mapped. Another well-formed address has no peer behind it, which the
    // "printer off" case relies on.
    m_port->map(0x010203040506ull, m_peer->port());
    m_state = std::make_unique<BridgeState>();
    m_dispatcher = std::make_unique<CommandDispatcher>(*m_state);
    BtPrintService::install(*m_dispatcher, m_port);
    m_events = std::make_unique<HostEvents>();
    m_bridge = std::make_unique<HostBridge>(*m_dispatcher, *m_events);
}

// Teardown runs from the bridge down to the peer, so nothing outlives an object it refers to. The
// port is not reset here; init() replaces it before the next test.
void tst_EscPosDocument::cleanup()
{
    m_bridge.reset();
    m_events.reset();
    m_dispatcher.reset();
    m_state.reset();
    m_peer.reset();
}

// A receipt without a logo goes straight from initialisation to the centred, enlarged, bold shop
// name. With a logo the band comes first, hence a different head and a second code page selection.
void tst_EscPosDocument::receiptStartsAndEnds_data()
{
    QTest::addColumn<QString>("logo");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("codePages");
    const QByteArray init = bytes({27, 64, 27, 116, 22});
    const QByteArray centredName = bytes({27, 97, 1, 29, 33, 17, 27, 69, 1}) + "Corner Shop\n" + bytes({27, 69, 0, 29, 33, 0});
    QTest::newRow("no logo") << QString() << init + centredName << 1;
    // The band: ESC @, ESC 3 24, one band of 576 columns, ESC 2, no feed; then the code page again.
    QTest::newRow("logo") << blackLogo(40, 20) << init + bytes({27, 64, 27, 51, 24, 27, 42, 33, 64, 2}) << 2;
}

void tst_EscPosDocument::receiptStartsAndEnds()
{
    QFETCH(QString, logo);
    QFETCH(QByteArray, head);
    QFETCH(int, codePages);
    ReceiptDocument::Input input = samples::receipt();
    input.settings.logo = logo;
    const QByteArray out = EscPosDocument::receipt(input);
    QVERIFY2(out.startsWith(head), out.left(head.size()).toHex(' '));
    QVERIFY(out.endsWith(bytes({27, 97, 1}) + "Thank you\n" + bytes({27, 97, 0, 10, 10, 10})));
    // ESC @ inside the logo band resets the printer, including its code page. The selection must
    // therefore be sent again after the band, or the text that follows would use the default page.
    QCOMPARE(out.count(bytes({27, 116, 22})), codePages);
    if (!logo.isEmpty()) {
        // The offset adds up the parts before the text: 5 bytes of document start, 5 of band
        // start, 5 of band header, 1728 column bytes, 1 line feed and 2 for ESC 2, giving 1746.
        // The six bytes there must be the code page and then centring.
        const qsizetype afterBand = 5 + 5 + 5 + 576 * 3 + 1 + 2;
        QCOMPARE(out.mid(afterBand, 3 + 3), bytes({27, 116, 22, 27, 97, 1}));
    }
    // No cut: the printer's own tear bar does it.
    QVERIFY(!out.contains(bytes({29, 86})));
}

// Switches on the optional tax, offer and index columns and checks each resulting line at the full
// width of 48 characters.
void tst_EscPosDocument::receiptLines()
{
    ReceiptDocument::Input input = samples::receipt();
    input.items[0].offerName = "Lunch deal";
    // One modifier costs 2 and the other nothing, yet both are expected by name alone, joined on
    // one line without a price.
    input.items[0].modifiers = QJsonArray{QJsonObject{{"id", 1}, {"name", "Extra cheese"}, {"price", 2}},
                                          QJsonObject{{"id", 2}, {"name", "No onion"}, {"price", 0}}};
    // QJsonObject hands out copies, so the changed columns object must be put back into the
    // options, and the options back into the settings. Leaving out either step would lose the
    // switches.
    QJsonObject options = input.settings.options;
    QJsonObject columnSwitches = options.value("columns").toObject();
    columnSwitches.insert("tax", true);
    columnSwitches.insert("offer", true);
    columnSwitches.insert("idx", true);
    options.insert("columns", columnSwitches);
    input.settings.options = options;
    const QByteArray out = EscPosDocument::receipt(input);
    const QByteArray rule = QByteArray(48, '-') + '\n';
    QVERIFY(out.contains(columns(48, "Invoice", ReceiptDocument::number(input), false)));
    QVERIFY(out.contains(columns(48, "Cashier", "Mona", false)));
    QVERIFY(out.contains(bytes({27, 97, 0}) + "1. Falafel Wrap - Lunch deal\n"));
    QVERIFY(out.contains(columns(48, "2 x 57.50", "115.00 SAR", false)));
    // The tax of a single item has no currency, while the tax in the summary below ends in SAR.
    // The two expected lines differ, so one cannot satisfy the check for the other.
    QVERIFY(out.contains(columns(48, "Tax", "15.00", false)));
    QVERIFY(out.contains("+ Extra cheese + No onion\n"));
    // Joining the three pieces also checks their order: the rule, the subtotal and the tax must
    // follow one another with nothing between them.
    QVERIFY(out.contains(rule + columns(48, "Subtotal", "100.00 SAR", false) + columns(48, "Tax", "15.00 SAR", false)));
    QVERIFY(out.contains(bytes({27, 69, 1}) + columns(48, "Total", "115.00 SAR", false) + bytes({27, 69, 0})));
    // The line feed at the end of the rule anchors the count, so a longer run of dashes would
    // still count once.
    QCOMPARE(out.count(rule), 4);
}

// The narrow design is used with Arabic so that mirroring is checked at 32 columns, where there is
// least room.
void tst_EscPosDocument::arabicReceiptIsMirrored()
{
    Translator::instance().setLocale("ar");
    ReceiptDocument::Input input = samples::receipt("thermal_58");
    input.items[0].productName = QString::fromUtf8("شاورما");
    input.items.append(samples::line("Water", 3, 12));
    input.items[1].unitName = "Box";
    // A factor of 6 is shown as "x6" beside the unit but does not enter the amount: 3 boxes at
    // 12.00 give 36.00, not 216.00.
    input.items[1].unitFactor = 6;
    QJsonObject options = input.settings.options;
    QJsonObject columnSwitches = options.value("columns").toObject();
    columnSwitches.insert("unit", true);
    options.insert("columns", columnSwitches);
    input.settings.options = options;
    const QByteArray out = EscPosDocument::receipt(input);
    // 32 columns; labels on the right, values on the left; names aligned right.
    QVERIFY(out.contains(QByteArray(32, '-') + '\n'));
    // The expected label goes through t() under the Arabic locale set above, so the test follows
    // the translation instead of repeating it.
    QVERIFY(out.contains(columns(32, t("Cashier"), "Mona", true)));
    QVERIFY(out.contains(bytes({27, 97, 2}) + PrinterText::encode(QString::fromUtf8("شاورما")).bytes + "\n"));
    // Quantity times price is never mirrored.
    QVERIFY(out.contains(columns(32, "2 pc x 57.50", "115.00 SAR", false)));
    // The last argument stays false even in Arabic, so the quantity stands on the left and the
    // amount on the right, unlike the label lines around it.
    QVERIFY(out.contains(columns(32, "3 Box x6 x 12.00", "36.00 SAR", false)));
    QVERIFY(out.contains(columns(32, t("Total"), "115.00 SAR", true)));
    QVERIFY(!out.contains('?'));
}

void tst_EscPosDocument::shiftReportFigures()
{
    const QByteArray out = EscPosDocument::shiftReport(samples::shift(), samples::settings());
    QVERIFY(out.startsWith(bytes({27, 64, 27, 116, 22, 27, 97, 1})));
    QVERIFY(out.contains(bytes({27, 69, 1}) + "Shift Report\n" + bytes({27, 69, 0, 27, 97, 0})));
    QVERIFY(out.contains(bytes({27, 69, 1}) + "Sales Summary\n" + bytes({27, 69, 0})));
    QVERIFY(out.contains(columns(48, "Total Sales Refunds", "- 50.00 SAR", false)));
    QVERIFY(out.contains(columns(48, "Cash Out", "- 30.00 SAR", false)));
    // The line feed ties this to a line ending in "Other": with this sample shift no such heading
    // may be printed.
    QVERIFY(!out.contains("Other\n"));
    QVERIFY(out.contains(bytes({27, 69, 1}) + columns(48, "Total Cash in Safe", "970.00 SAR", false) + bytes({27, 69, 0})));
    // A shortage of a single hundredth must still be shown as a shortage and must not be rounded
    // away.
    QVERIFY(out.contains(bytes({27, 69, 1}) + columns(48, "Cash Difference (Shortage)", "- 0.01 SAR", false) + bytes({27, 69, 0})));
    QVERIFY(out.endsWith("Thank you\n" + bytes({27, 97, 0, 10, 10, 10})));
}

void tst_EscPosDocument::silentBluetoothReachesThePrinter_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("receipt as text") << "receipt";
    QTest::newRow("shift report as text") << "shift";
    QTest::newRow("other document as a bitmap") << "html";
}

// The same input is printed through the whole chain and built directly, and the bytes received
// must equal the bytes built. Any loss, addition or reordering on the way shows up as a
// difference.
void tst_EscPosDocument::silentBluetoothReachesThePrinter()
{
    QFETCH(QString, document);
    PrintDispatch dispatch([this](const QString &command, const QJsonObject &args) { return m_bridge->invoke(command, args); });
    QSignalSpy notices(&dispatch, &PrintDispatch::noticed);
    ReceiptDocument::Input input = samples::receipt();
    QJsonObject options = input.settings.options;
    // Receipts take their print mode from the options, whereas the two other calls below receive
    // it as an argument. The address is read from the options in all three cases.
    options.insert("print_mode", "silent_bt");
    options.insert("bt_address", Printer);
    input.settings.options = options;

    QByteArray expected;
    if (document == "receipt") {
        dispatch.printReceipt(input);
        expected = EscPosDocument::receipt(input);
    } else if (document == "shift") {
        dispatch.printShiftReport(samples::shift(), input.settings, "silent_bt");
        expected = EscPosDocument::shiftReport(samples::shift(), input.settings);
    } else {
        dispatch.printDocument("<p>voucher</p>", input.settings, "silent_bt");
        // This repeats the image painted by the route in initTestCase(), at the 576 dots of the
        // sample design. If that painter changes, this copy must change with it.
        QImage image(576, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setPixel(0, 0, qRgb(0, 0, 0));
        expected = EscPosRaster::fromImage(image);
        // Index 10 is the first column byte, after 5 bytes of raster start and 5 of band header.
        // The dot in row 0 sets its top bit, 128, which proves that the expected job is not blank.
        QCOMPARE(expected.at(10), char(128));
    }
    QTRY_COMPARE(m_peer->received().size(), 1);
    // A connection may be recorded while its bytes are still arriving, so the contents are
    // compared only after the peer reports everything closed.
    QTRY_VERIFY(m_peer->allClosed());
    QCOMPARE(m_peer->received().constFirst(), expected);
    // An unwanted notice could arrive after the bytes do. The short wait gives it time to show up
    // before its absence is checked.
    QTest::qWait(20);
    QCOMPARE(notices.size(), 0);
}

// The rows fail at three different stages: connecting to an unmapped address, reading the address,
// and painting the document. The last row uses the mapped address, so painting is the one thing
// that can go wrong there.
void tst_EscPosDocument::failuresBecomeNotices_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("detail");
    QTest::newRow("printer off") << "AA:BB:CC:DD:EE:FF" << "<p>x</p>"
                                 << "Printer error: Could not connect to the Bluetooth printer (error 110). Is it on and paired?";
    QTest::newRow("bad address") << "printer" << "<p>x</p>" << "Printer error: Invalid Bluetooth address: printer";
    QTest::newRow("document cannot be painted") << Printer << "<p>unpaintable</p>" << "Failed to render the receipt: no fonts";
}

// Each failure must surface as exactly one error notice with a common summary and its own detail,
// and must leave the peer without a job.
void tst_EscPosDocument::failuresBecomeNotices()
{
    QFETCH(QString, address);
    QFETCH(QString, html);
    QFETCH(QString, detail);
    PrintDispatch dispatch([this](const QString &command, const QJsonObject &args) { return m_bridge->invoke(command, args); });
    QSignalSpy notices(&dispatch, &PrintDispatch::noticed);
    PrintSettings settings = samples::settings();
    QJsonObject options = settings.options;
    options.insert("bt_address", address);
    settings.options = options;
    // The expected warning has to be announced before printing starts. Qt Test also fails the test
    // if an announced message never appears, so the log text is checked as well.
    if (html.contains("unpaintable"))
        QTest::ignoreMessage(QtWarningMsg, "[btprint] receipt rendering failed");
    else
        QTest::ignoreMessage(QtWarningMsg, "[btprint] printer error");
    dispatch.printDocument(html, settings, "silent_bt");
    QTRY_COMPARE(notices.size(), 1);
    const auto notice = notices.at(0).at(0).value<PrintNotice>();
    QCOMPARE(notice.severity, PrintNotice::Severity::Error);
    QCOMPARE(notice.summary, "Bluetooth print failed");
    QCOMPARE(notice.detail, detail);
    QCOMPARE(m_peer->received().size(), 0);
}

// A capture twice the paper width is halved in both directions, 1152 x 400 to 576 x 200, so the
// proportions hold.
void tst_EscPosDocument::captureOfAnotherWidthIsScaled()
{
    QImage capture(1152, 400, QImage::Format_RGB32);
    capture.fill(Qt::black);
    const QImage fitted = BluetoothPrinting::fitWidth(capture, 576);
    QCOMPARE(fitted.size(), QSize(576, 200));
    QCOMPARE(qGray(fitted.pixel(300, 100)), 0);
    // Equal data pointers mean that an image already of the right width comes back sharing its
    // pixels, neither scaled nor copied.
    QCOMPARE(BluetoothPrinting::fitWidth(fitted, 576).constBits(), fitted.constBits());
}

void tst_EscPosDocument::printerListFailureText()
{
    const PrintDispatch::Invoke failing = [](const QString &, const QJsonObject &) {
        return QtFuture::makeExceptionalFuture<QJsonValue>(std::make_exception_ptr(CommandError("bus down")));
    };
    QTest::ignoreMessage(QtWarningMsg, "[btprint] list devices failed");
    QFuture<QJsonArray> list = BluetoothPrinting::listPrinters(failing);
    QTRY_VERIFY(list.isFinished());
    try {
        // result() rethrows the exception stored in the future, so reaching the line after it
        // means the failure was swallowed.
        list.result();
        QFAIL("the list did not fail");
    } catch (const CommandError &error) {
        QCOMPARE(error.text(), "Failed to list Bluetooth printers: bus down");
    }
    QFuture<QJsonArray> none = BluetoothPrinting::listPrinters([this](const QString &command, const QJsonObject &args) {
        return m_bridge->invoke(command, args);
    });
    QTRY_VERIFY(none.isFinished());
    // Mapping an address in the loopback port does not make it a listed device, so success here is
    // an empty array and not an error.
    QCOMPARE(none.result(), QJsonArray());
}

// The Arabic receipt as the printer would print it, decoded back from its bytes, beside the
// HTML receipt: to be looked at. The decoding must give back the shaped letters.
void tst_EscPosDocument::arabicReceiptAsPrinted()
{
    Translator::instance().setLocale("ar");
    ReceiptDocument::Input input = samples::receipt();
    input.settings.storeName = QString::fromUtf8("بقالة الأمل");
    input.settings.currency = QString::fromUtf8("ر.س");
    input.sale.customerName = QString::fromUtf8("عبدالله");
    input.items = {samples::line(QString::fromUtf8("شاي أخضر"), 2, 57.5, 15), samples::line(QString::fromUtf8("قهوة عربية (كبير)"), 1, 12)};
    input.items[1].unitShortName.clear();
    input.items[1].unitName = QString::fromUtf8("كوب");
    const QByteArray out = EscPosDocument::receipt(input);
    // None of the texts set above contains a question mark, so one in the output would point to a
    // letter lost in encoding.
    QVERIFY(!out.contains('?'));

    const QImage printed = EscPosPicture::draw(out, 48);
    // The HTML version is laid out 74 mm wide, about 280 CSS pixels, and scaled by about 2.06 to
    // fill the same 576 dots.
    const QImage html = DocumentRenderer::renderImage(ReceiptDocument::build(input), 576, 576.0 / DocumentRenderer::mmToCssPx(74));
    QImage both(printed.width() + html.width() + 24, std::max(printed.height(), html.height()), QImage::Format_RGB32);
    both.fill(QColor(0xe5, 0xe7, 0xeb));
    QPainter painter(&both);
    painter.drawImage(0, 0, printed);
    painter.drawImage(printed.width() + 24, 0, html);
    painter.end();
    // An environment variable can redirect the pictures; otherwise they go to a folder under the
    // current directory.
    const QString folder = qEnvironmentVariable("QUVENDA_PRINT_SNAPSHOTS", QDir::current().filePath("print-snapshots"));
    QDir().mkpath(folder);
    QVERIFY(both.save(QDir(folder).filePath("escpos-receipt-ar.png")));
    QVERIFY(printed.scaled(printed.size() * 2).save(QDir(folder).filePath("escpos-receipt-ar-printed.png")));

    // "بقالة" printed left to right: teh marbuta, initial lam, final alef, qaf, initial beh.
    QString storeLine;
    // The bytes are already in visual order, so reading them from first to last gives the word as
    // it appears from left to right. The cast to quint8 keeps codes above 127 from turning
    // negative where char is signed.
    for (const char byte : PrinterText::encode(QString::fromUtf8("بقالة")).bytes)
        storeLine += QChar(char16_t(EscPosPicture::char32(quint8(byte))));
    QCOMPARE(storeLine, QString::fromUtf8("\uFE93\uFEDF\uFE8E\uFED7\uFE91"));
}

// The class with Q_OBJECT is declared in a source file, so the generated .moc has to be included
// after it.
QTEST_MAIN(tst_EscPosDocument)
#include "tst_EscPosDocument.moc"
