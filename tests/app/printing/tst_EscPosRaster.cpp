/*
 * Pins down the byte format in which images and logos are sent to the printer, and the rule that
 * decides which dots are black. Images are cut into bands of 24 rows; each column of a band takes
 * three bytes, with the topmost dot in the highest bit. The tests compare whole rasters with bytes
 * written by hand or with a slow reference built dot by dot, and use bandData() to look inside one
 * band. The logo tests then check scaling, centring and the joining of a logo to the text after
 * it.
 */
#include "app/printing/EscPosRaster.h"
#include "app/printing/LogoRaster.h"

#include <QBuffer>
#include <QtTest>

namespace {

QImage white(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// The column bytes of band `band` of a raster of `width` dots.
QByteArray bandData(const QByteArray &raster, int width, int band)
{
    // Skips the 5 bytes of raster start, the whole bands before this one and the 5-byte header of
    // the band itself. For 576 dots a band takes 5 + 1728 + 1 = 1734 bytes, so the data of band 1
    // starts at 5 + 1734 + 5 = 1744.
    const qsizetype start = 5 + qsizetype(band) * (5 + width * 3 + 1) + 5;
    return raster.mid(start, width * 3);
}

// The raster built dot by dot from the straight colours, the way the format reads.
QByteArray referenceRaster(const QImage &source, int threshold)
{
    // Plain ARGB32 holds colours not multiplied by alpha, so isBlack() gets the straight colour
    // whatever the source format was.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QByteArray out("\x1b\x40\x1b\x33\x18", 5);
    for (int top = 0; top < image.height(); top += 24) {
        // The width is sent low byte first: 576 becomes 0x40 0x02.
        out += QByteArray("\x1b\x2a\x21", 3) + char(image.width() & 0xFF) + char(image.width() >> 8);
        for (int x = 0; x < image.width(); ++x)
            for (int group = 0; group < 3; ++group) {
                int byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int y = top + group * 8 + bit;
                    // Rows below the image stay white, which fills up a short last band. With 50
                    // rows the third band starts at row 48, so just two of its 24 rows exist.
                    if (y < image.height() && EscPosRaster::isBlack(image.pixel(x, y), threshold))
                        byte |= 0x80 >> bit;
                }
                out += char(byte);
            }
        out += '\n';
    }
    // The tail has three feeds and no cut, so this reference matches only rasters made with a feed
    // of 3 and cutting off.
    return out + QByteArray("\x1b\x32\n\n\n", 5);
}

// Stripes of grey, colour and (half) transparent dots over 50 rows, odd widths included.
QImage patterned(QImage::Format format)
{
    // A width of 37 is no multiple of 8 or 4, so rows in narrower formats can carry padding that a
    // reader must skip. Alpha takes the values 0, 55, 155 and 255.
    QImage image(37, 50, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba((x * 53 + y * 7) % 256, (x * 11 + y * 31) % 256, (x * y) % 256, (x + y) % 5 == 0 ? 0 : 255 - (y % 3) * 100));
    // The raster and the reference both start from the converted image. Whatever a format cannot
    // hold, such as alpha or colour, is therefore missing for both.
    return image.convertToFormat(format);
}

QString pngDataUrl(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

class tst_EscPosRaster : public QObject
{
    Q_OBJECT

private slots:
    void whiteReceiptIsByteExact();
    void dotsLandInTheirBits_data();
    void dotsLandInTheirBits();
    void threshold_data();
    void threshold();
    void everyPixelFormatReadsAlike_data();
    void everyPixelFormatReadsAlike();
    void tailFeedAndCut_data();
    void tailFeedAndCut();
    void widthByDesign_data();
    void widthByDesign();
    void logoScaledAndCentred_data();
    void logoScaledAndCentred();
    void logoThatDoesNotLoadGivesNothing();
    void logoBandFromDataUrl();
};

// Thirty rows give two bands, so the size is 5 + 2 x 1734 + 5 = 3478 bytes. The short second band
// is still sent at its full 24 rows.
void tst_EscPosRaster::whiteReceiptIsByteExact()
{
    const QByteArray raster = EscPosRaster::fromImage(white(576, 30));
    QByteArray expected("\x1b\x40\x1b\x33\x18", 5);
    for (int band = 0; band < 2; ++band) {
        expected += QByteArray("\x1b\x2a\x21\x40\x02", 5);
        expected += QByteArray(1728, '\0');
        expected += '\n';
    }
    expected += QByteArray("\x1b\x32\n\n\n", 5);
    QCOMPARE(raster.size(), 3478);
    QCOMPARE(raster, expected);
}

// A dot at column x and row y lands in byte 3x + (y mod 24) / 8 of its band, with the value 128 >>
// (y mod 8). For (1, 29) that is row 5 of band 1, so byte 3 with the value 4.
void tst_EscPosRaster::dotsLandInTheirBits_data()
{
    QTest::addColumn<QPoint>("dot");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::newRow("top left") << QPoint(0, 0) << 0 << 0 << 128;
    QTest::newRow("row 9: second byte, second bit") << QPoint(0, 9) << 0 << 1 << 64;
    QTest::newRow("row 23: third byte, last bit") << QPoint(0, 23) << 0 << 2 << 1;
    QTest::newRow("column 2 row 16") << QPoint(2, 16) << 0 << 8 << 128;
    QTest::newRow("second band") << QPoint(575, 24) << 1 << 575 * 3 << 128;
    QTest::newRow("last row of a short last band") << QPoint(1, 29) << 1 << 3 << 4;
}

void tst_EscPosRaster::dotsLandInTheirBits()
{
    QFETCH(QPoint, dot);
    QFETCH(int, band);
    QFETCH(int, index);
    QFETCH(int, value);
    QImage image = white(576, 30);
    image.setPixel(dot, qRgb(0, 0, 0));
    const QByteArray raster = EscPosRaster::fromImage(image);
    QCOMPARE(raster.size(), 3478);
    const QByteArray data = bandData(raster, 576, band);
    QCOMPARE(int(quint8(data.at(index))), value);
    // One byte of 1728 may differ from zero here and none in the other band, so a dot that is
    // smeared or printed twice fails too.
    QCOMPARE(data.count('\0'), 1727);
    QCOMPARE(bandData(raster, 576, 1 - band).count('\0'), 1728);
}

// A dot is black when its brightness is strictly below the threshold, so grey 160 stays white at
// 160. Alpha is not blended: fully transparent dots are white, while black with an alpha of 1
// already counts as black.
void tst_EscPosRaster::threshold_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<bool>("black");
    QTest::newRow("grey 160 at 160") << QColor(160, 160, 160) << 160 << false;
    QTest::newRow("grey 160 at 180") << QColor(160, 160, 160) << 180 << true;
    QTest::newRow("grey 159 at 160") << QColor(159, 159, 159) << 160 << true;
    QTest::newRow("transparent black") << QColor(0, 0, 0, 0) << 160 << false;
    QTest::newRow("faint black") << QColor(0, 0, 0, 1) << 160 << true;
    // The figures beside the colours are brightness by 0.299 red + 0.587 green + 0.114 blue; pure
    // red gives 0.299 x 255 = 76.2.
    QTest::newRow("pure red") << QColor(255, 0, 0) << 160 << true;   // 76.2
    QTest::newRow("pure green") << QColor(0, 255, 0) << 160 << true;  // 149.7
    QTest::newRow("yellow") << QColor(255, 255, 0) << 160 << false;   // 225.9
}

void tst_EscPosRaster::threshold()
{
    QFETCH(QColor, colour);
    QFETCH(int, threshold);
    QFETCH(bool, black);
    QImage image(8, 1, QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setPixelColor(0, 0, colour);
    // The image has a single row, so the first column byte holds the tested dot in its top bit and
    // nothing else but white.
    const QByteArray data = bandData(EscPosRaster::fromImage(image, {threshold, 3, false}), 8, 0);
    QCOMPARE(data.at(0) != 0, black);
}

void tst_EscPosRaster::everyPixelFormatReadsAlike_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
    QTest::newRow("RGB32 (the renderer's)") << int(QImage::Format_RGB32);
    QTest::newRow("ARGB32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("RGB888") << int(QImage::Format_RGB888);
    QTest::newRow("RGBA8888") << int(QImage::Format_RGBA8888);
    QTest::newRow("Grayscale8") << int(QImage::Format_Grayscale8);
}

void tst_EscPosRaster::everyPixelFormatReadsAlike()
{
    QFETCH(int, format);
    const QImage image = patterned(QImage::Format(format));
    // Two thresholds are tried because dots between them change sides, which exposes small errors
    // in reading a colour.
    for (int threshold : {160, 180})
        QCOMPARE(EscPosRaster::fromImage(image, {threshold, 3, false}), referenceRaster(image, threshold));
}

// Each tail begins with the line feed that closes the last band, so that missing or doubled feeds
// are noticed.
void tst_EscPosRaster::tailFeedAndCut_data()
{
    QTest::addColumn<int>("feed");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("defaults") << 3 << false << QByteArray("\n\x1b\x32\n\n\n", 6);
    QTest::newRow("no feed") << 0 << false << QByteArray("\n\x1b\x32", 3);
    // The explicit length is needed because the last byte is zero and would be dropped from a
    // plain text literal.
    QTest::newRow("feed and cut") << 1 << true << QByteArray("\n\x1b\x32\n\x1d\x56\x42\x00", 8);
}

void tst_EscPosRaster::tailFeedAndCut()
{
    QFETCH(int, feed);
    QFETCH(bool, cut);
    QFETCH(QByteArray, tail);
    const QByteArray raster = EscPosRaster::fromImage(white(384, 24), {160, feed, cut});
    // The closing line feed is counted once in the band and again in the tail, hence the minus
    // one. The default row gives 5 + 5 + 1152 + 1 + 6 - 1 = 1168 bytes.
    QCOMPARE(raster.size(), 5 + 5 + 384 * 3 + 1 + tail.size() - 1);
    QCOMPARE(raster.mid(5, 5), QByteArray("\x1b\x2a\x21\x80\x01", 5));
    QVERIFY(raster.endsWith(tail));
}

// Any design here other than the 58 mm one, the empty name included, gets 576 dots.
void tst_EscPosRaster::widthByDesign_data()
{
    QTest::addColumn<QString>("design");
    QTest::addColumn<int>("dots");
    QTest::newRow("58 mm") << "thermal_58" << 384;
    QTest::newRow("80 mm") << "thermal_80" << 576;
    QTest::newRow("a4") << "a4" << 576;
    QTest::newRow("empty") << "" << 576;
}

void tst_EscPosRaster::widthByDesign()
{
    QFETCH(QString, design);
    QFETCH(int, dots);
    QCOMPARE(EscPosRaster::widthDots(design), dots);
}

// A logo is reduced to fit 140 dots in height and the paper in width, keeping its proportions:
// 1000 x 500 becomes 280 x 140, with a margin of (576 - 280) / 2 = 148. For 101 dots on 384 the
// margin of 141.5 becomes 141.
void tst_EscPosRaster::logoScaledAndCentred_data()
{
    QTest::addColumn<QSize>("logo");
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("drawn");
    QTest::newRow("wide logo held to 140 dots") << QSize(1000, 500) << 576 << QRect(148, 0, 280, 140);
    QTest::newRow("small logo never enlarged") << QSize(100, 50) << 576 << QRect(238, 0, 100, 50);
    QTest::newRow("wider than the paper") << QSize(1000, 100) << 384 << QRect(0, 0, 384, 38);
    QTest::newRow("odd margin floors") << QSize(101, 10) << 384 << QRect(141, 0, 101, 10);
}

void tst_EscPosRaster::logoScaledAndCentred()
{
    QFETCH(QSize, logo);
    QFETCH(int, width);
    QFETCH(QRect, drawn);
    QImage black(logo, QImage::Format_ARGB32);
    black.fill(Qt::black);
    const QImage band = LogoRaster::band(black, width);
    QCOMPARE(band.size(), QSize(width, drawn.height()));
    // These starting values lie outside the paper, so a band without black dots fails both
    // comparisons below.
    int left = width;
    int right = -1;
    for (int x = 0; x < width; ++x) {
        if (EscPosRaster::isBlack(band.pixel(x, band.height() / 2), 180)) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    QCOMPARE(left, drawn.left());
    QCOMPARE(right, drawn.right());
}

// A logo that cannot be read yields an empty optional and a warning, not a blank band, so the
// caller can tell it apart from a raster.
void tst_EscPosRaster::logoThatDoesNotLoadGivesNothing()
{
    QTest::ignoreMessage(QtWarningMsg, "logo raster failed");
    QVERIFY(!LogoRaster::build("data:image/png;base64,bm90IGFuIGltYWdl", "thermal_80"));
}

void tst_EscPosRaster::logoBandFromDataUrl()
{
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(Qt::black);
    const std::optional<QByteArray> raster = LogoRaster::build(pngDataUrl(logo), "thermal_58");
    QVERIFY(raster);
    // One band, no feed, no cut: the receipt's own text follows straight on.
    QCOMPARE(raster->size(), 5 + 5 + 384 * 3 + 1 + 2);
    QVERIFY(raster->endsWith(QByteArray("\n\x1b\x32", 3)));
    const QByteArray data = bandData(*raster, 384, 0);
    // The 40-dot logo on 384 dots starts at column (384 - 40) / 2 = 172. Its first byte is fully
    // black, and the column just before it is still white.
    QCOMPARE(quint8(data.at(172 * 3)), quint8(0xFF));
    QCOMPARE(quint8(data.at(171 * 3)), quint8(0));
}

QTEST_MAIN(tst_EscPosRaster)
#include "tst_EscPosRaster.moc"
