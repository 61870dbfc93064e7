/*
 * The tests feed ScanSession with decoded codes and empty frames at made-up millisecond times, so
 * its rules on repeats, busy handlers and results run without a camera or a real clock. Built with
 * true, the session passes codes to a handler whose ScanReply or AppError becomes a result; built
 * with false, it emits scanned and finished for one code and then waits for reset(). The remaining
 * tests cover what surrounds the session: the decoder on drawn frames, the camera plugin, the
 * overlay behind the scan button, the scan box and the tones.
 */
#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/BarcodeDecoder.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/CameraScanner.h"
#include "app/shell/ui/ScanOverlay.h"
#include "app/shell/ScanSession.h"
#include "app/shell/ui/ScanTones.h"
#include "host/config/PluginLibrary.h"
#include "support/WidgetTestCase.h"

// Has to stand before the ZXing includes, since a macro has no effect on headers already read.
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QLineEdit>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A camera frame holding one printed barcode on a grey background.
QImage frameWith(ZXing::BarcodeFormat format, const std::string &text, QSize size = {640, 480})
{
    // The margin keeps a blank zone around the code, which readers need to find its edges. The
    // loops and the centring below use the matrix's own size instead of relying on the size asked
    // for.
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format).setMargin(10).encode(text, 360, 140);
    QImage code(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x)
            code.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(QColor(120, 120, 120));
    QPainter painter(&frame);
    // Centred, because scanBox() cuts out the middle of a frame. A 360 x 140 code in a 640 x 480
    // frame starts at (140, 170).
    painter.drawImage(QPoint((size.width() - code.width()) / 2, (size.height() - code.height()) / 2), code);
    return frame;
}

} // namespace

class TestScanSession : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void held_code_is_read_once_until_it_leaves_the_view()
    {
        QStringList handled;
        ScanSession session(true, [&](const QString &code) {
            handled << code;
            return ScanReply();
        });
        // Twenty frames 83 ms apart show the same code from 0 to 1577 ms. Time alone must not
        // release it: while it stays in view it counts as one scan.
        qint64 now = 0;
        for (int frame = 0; frame < 20; ++frame, now += 83)
            session.decoded("4006381333931", now);
        QCOMPARE(handled.size(), 1);
        QVERIFY(!session.isReady());
        QCOMPARE(session.hint(), t("Move the barcode out of view, then back in to scan it again"));

        // Seven empty frames are not enough, even after a long time.
        for (int frame = 0; frame < 7; ++frame)
            session.emptyFrame(now += 400);
        // The loop above ended at 1660 + 7 x 400 = 4460 ms, far beyond the time limit but one
        // empty frame short. This sighting at 4543 ms is therefore still the held code, and the
        // time without it is counted from here on.
        session.decoded("4006381333931", now += 83);
        QCOMPARE(handled.size(), 1);

        // Eight empty frames but under 700 ms since it was last seen: still held.
        const qint64 seen = now;
        // The frames come at 10 to 80 ms after the last sighting, so the count is reached and the
        // time is not.
        for (int frame = 0; frame < 8; ++frame)
            session.emptyFrame(seen + 10 * (frame + 1));
        QVERIFY(!session.isReady());
        // Exactly MsToForget after the last sighting is enough, so the limit is inclusive. Both
        // conditions now hold and the session is ready again.
        session.emptyFrame(seen + ScanSession::MsToForget);
        QVERIFY(session.isReady());
        QCOMPARE(session.hint(), t("Point the camera at the barcode"));
        // The same code now counts as a new scan and reaches the handler a second time.
        session.decoded("4006381333931", seen + 800);
        QCOMPARE(handled.size(), 2);
        QCOMPARE(session.okCount(), 2);
    }

    void two_codes_in_a_row_are_both_read()
    {
        QStringList handled;
        ScanSession session(true, [&](const QString &code) {
            handled << code;
            return ScanReply();
        });
        // Only a repeat is held back. A different code is read 80 ms later without an empty frame
        // between them, and its own repeat at 160 ms is dropped.
        session.decoded("111", 0);
        session.decoded("222", 80);
        session.decoded("222", 160);
        QCOMPARE(handled, (QStringList{"111", "222"}));
    }

    void code_arriving_while_the_handler_runs_is_dropped()
    {
        // The handler needs the session it is passed to, which does not exist yet when the lambda
        // is written. The pointer is filled in after construction and before the first decoded()
        // call.
        ScanSession *self = nullptr;
        QStringList handled;
        bool reading = false;
        QString hint;
        ScanSession session(true, [&](const QString &code) {
            handled << code;
            if (code == "111") {
                // Taken inside the handler because the reading state ends with it; once decoded()
                // has returned, isReading() is false again.
                reading = self->isReading();
                hint = self->hint();
                self->decoded("222", 50);   // from a frame decoded meanwhile
            }
            return ScanReply();
        });
        self = &session;
        session.decoded("111", 0);
        // "222" was dropped and not queued: it does not turn up after the handler for "111" has
        // finished.
        QCOMPARE(handled, QStringList{"111"});
        QVERIFY(reading);
        QCOMPARE(hint, t("Reading…"));
        QVERIFY(!session.isReading());
    }

    void replies_become_results()
    {
        int call = 0;
        ScanSession session(true, [&](const QString &) -> ScanReply {
            switch (call++) {
            case 0: return ScanReply();
            case 1: return ScanReply(QStringLiteral("Added Milk"));
            case 2: return ScanReply(false, QString());
            default: throw AppError("Product not found");
            }
        });
        QSignalSpy tones(&session, &ScanSession::tone);
        // The time argument is computed before the handler raises call, so the codes arrive at 0,
        // 100, 200 and 300 ms and meet the cases 0 to 3 in order.
        for (const char *code : {"A1", "B2", "C3", "D4"})
            session.decoded(code, call * 100);
        QCOMPARE(session.results().size(), 3);   // the newest three, newest first
        QCOMPARE(session.results().at(0).ok, false);
        // A handler's failure reads as the user's language has it (Arabic here).
        QCOMPARE(session.results().at(0).message, QString::fromUtf8("المنتج غير موجود"));
        QCOMPARE(session.results().at(1).ok, false);
        // C3 was refused with an empty message, so the code itself stands in for the text, just as
        // for an accepted code.
        QCOMPARE(session.results().at(1).message, QStringLiteral("C3"));
        QCOMPARE(session.results().at(2).message, QStringLiteral("Added Milk"));
        // The count is kept apart from the list: A1 has already been pushed out of the newest
        // three but still counts along with B2.
        QCOMPARE(session.okCount(), 2);
        QCOMPARE(tones.count(), 4);
        // One tone goes out for each of the four codes, and its argument says whether the code was
        // accepted: true for A1, false for D4, whose handler threw.
        QCOMPARE(tones.at(0).first().toBool(), true);
        QCOMPARE(tones.at(3).first().toBool(), false);
    }

    void nothing_returned_shows_the_code()
    {
        ScanSession session(true, [](const QString &) { return ScanReply(); });
        // The spaces around a code are trimmed before it is used, so they do not show in the
        // result. A code made of spaces alone is empty after that.
        session.decoded("  7622210449283 ", 0);
        QCOMPARE(session.results().first().ok, true);
        QCOMPARE(session.results().first().message, QStringLiteral("7622210449283"));
        session.decoded("   ", 10);   // blank decodes are ignored
        QCOMPARE(session.results().size(), 1);
    }

    void single_mode_takes_the_first_code_only()
    {
        // No handler is given here; the caller learns the code from the scanned signal.
        ScanSession session(false);
        QSignalSpy scanned(&session, &ScanSession::scanned);
        QSignalSpy finished(&session, &ScanSession::finished);
        QSignalSpy vibrate(&session, &ScanSession::vibrate);
        session.decoded("first", 0);
        // Dropped although it is a different code: after the first one the session is finished,
        // and only reset() makes it take another.
        session.decoded("second", 10);
        QCOMPARE(scanned.count(), 1);
        QCOMPARE(scanned.first().first().toString(), QStringLiteral("first"));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(vibrate.first().first().toInt(), 60);
        session.reset();
        session.decoded("again", 20);
        QCOMPARE(scanned.count(), 2);
    }

    void camera_error_texts_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("not allowed") << "NotAllowedError: blocked" << "Camera permission denied";
        QTest::newRow("permission") << "Camera permission was refused" << "Camera permission denied";
        // Letter case must not matter, and the word may stand anywhere in the text.
        QTest::newRow("denied") << "access DENIED" << "Camera permission denied";
        QTest::newRow("no camera") << "DevicesNotFound: no camera" << "No camera found";
        QTest::newRow("not found") << "NotFoundError" << "No camera found";
        QTest::newRow("in use") << "Device or resource in use" << "The camera is already in use";
        QTest::newRow("track start") << "TrackStartError" << "The camera is already in use";
        QTest::newRow("anything else") << "boom" << "Could not start the camera";
        // The text fits two rules, "permission" or "denied" as well as "no camera", so the
        // permission rule has to be tried first.
        QTest::newRow("first match wins") << "permission denied: no camera" << "Camera permission denied";
    }
    void camera_error_texts()
    {
        QFETCH(QString, failure);
        QFETCH(QString, text);
        QCOMPARE(ScanSession::cameraErrorText(failure), t(text));
    }

    void decoder_reads_codes_from_frames_data()
    {
        // The format travels as an int, which Qt Test can store without a meta type declaration
        // for the ZXing enum, and is cast back in the test.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("EAN-13") << int(ZXing::BarcodeFormat::EAN13) << "4006381333931";
        QTest::newRow("Code 128") << int(ZXing::BarcodeFormat::Code128) << "SKU-000123";
        QTest::newRow("QR Code") << int(ZXing::BarcodeFormat::QRCode) << "https://example.test/p/42";
    }
    void decoder_reads_codes_from_frames()
    {
        QFETCH(int, format);
        QFETCH(QString, text);
        const QImage frame = frameWith(ZXing::BarcodeFormat(format), text.toStdString());
        // The decoder gets the cropped box and not the whole frame, so this also checks that the
        // box leaves enough of a centred code to read.
        QCOMPARE(BarcodeDecoder::decode(frame.copy(BarcodeDecoder::scanBox(frame.size()))), text);
        QImage blank(640, 480, QImage::Format_RGB32);
        blank.fill(Qt::gray);
        // A frame without a code is an ordinary case: the answer is an empty string and no
        // exception.
        QCOMPARE(BarcodeDecoder::decode(blank), QString());
    }

    // The camera lives in a plugin the program loads at the first scan: it must be found
    // from the build tree and see the cameras Qt Multimedia sees.
    void camera_plugin_is_found_and_sees_the_cameras()
    {
        auto create = reinterpret_cast<CameraBackendFactory>(
            PluginLibrary::resolve(QStringLiteral("quvenda_camera"), kCameraBackendFactory));
        // Checked before the call below, because a plugin or a symbol that cannot be resolved
        // leaves no function to call; lastError() then tells why.
        QVERIFY2(create, qPrintable(PluginLibrary::lastError()));
        const std::unique_ptr<CameraBackend> backend(create());
        // Comparing with Qt's own list instead of a fixed number lets this run on machines with
        // and without cameras.
        QCOMPARE(backend->cameras().size(), QMediaDevices::videoInputs().size());
        backend->playTone(ScanTones::squareWave(1760, 80), 22050); // no output device: nothing
    }

    void overlay_without_a_camera_shows_why_and_closes_clean()
    {
        // With a real camera the overlay would have no "No camera found" error to show.
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
        QWidget window;
        auto *field = new QLineEdit(&window);
        auto *button = new BarcodeScanButton(&window);
        window.show();
        // The window has to be on screen before the field can take the focus that the overlay is
        // to take away.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        QSignalSpy opened(button, &BarcodeScanButton::opened);
        QSignalSpy closed(button, &BarcodeScanButton::closed);
        button->open();
        QCOMPARE(opened.count(), 1);
        QVERIFY(button->isOpen());
        QVERIFY(!field->hasFocus());   // a keyboard scanner's field lets go of the keys
        ScanOverlay *overlay = button->overlay();
        QCOMPARE(overlay->errorText(), t("No camera found"));
        QVERIFY(!overlay->isStarting());
        QVERIFY(!overlay->camera()->isRunning());
        QCOMPARE(overlay->titleText(), t("Scan barcode"));
        button->open();   // already open: nothing
        QCOMPARE(opened.count(), 1);
        button->close();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!button->isOpen());

        // Disabling blocks open() itself, so a call from code is refused as well as a click.
        button->setScanDisabled(true);
        button->open();
        QVERIFY(!button->isOpen());
    }

    void scan_box()
    {
        // The box is 88% of the width and 45% of the height, centred: (1000 - 880) / 2 = 60 and
        // (1000 - 450) / 2 = 275.
        QCOMPARE(BarcodeDecoder::scanBox({1000, 1000}), QRect(60, 275, 880, 450));
        // The shares would give about 114 x 90 here, so both sides are raised to their minimum of
        // 120 x 100.
        QCOMPARE(BarcodeDecoder::scanBox({130, 200}).size(), QSize(120, 100));   // the minimums
    }

    void tones_are_square_waves()
    {
        const QByteArray ok = ScanTones::squareWave(1760, 80, 22050);
        // One channel of 16-bit samples: 80 ms at 22050 Hz are 1764 samples, so 3528 bytes.
        QCOMPARE(ok.size(), int(22050 * 80 / 1000 * 2));
        const auto *samples = reinterpret_cast<const qint16 *>(ok.constData());
        // 32767 x 0.05 is 1638.35, cut to 1638. A square wave starts at its full height, so the
        // first sample already shows the volume.
        QCOMPARE(samples[0], qint16(1638));   // 0.05 of full scale
        QCOMPARE(ScanTones::squareWave(320, 220, 22050).size(), int(22050 * 220 / 1000 * 2));
    }
};

QTEST_MAIN(TestScanSession)
#include "tst_ScanSession.moc"
