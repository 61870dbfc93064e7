#include "host/print/engine/DocumentRenderer.h"
#include "host/print/engine/PrintTextDocument.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

class tst_DocumentRenderer : public QObject
{
    Q_OBJECT

private slots:
    void resourcesOnlyFromDataAndTheProgram_data();
    void resourcesOnlyFromDataAndTheProgram();
    void imageHasTheAskedWidthAndInk();
    void wideDocumentIsLaidOutInCssPixels();
    void fontFacesAreLeftOut();
    void printFontIsRegistered();
};

namespace {

QString pngDataUrl(const QColor &color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace

void tst_DocumentRenderer::resourcesOnlyFromDataAndTheProgram_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("loads");

    static QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString file = dir.filePath("logo.png");
    image.save(file);

    QTest::newRow("data url") << pngDataUrl(Qt::red) << true;
    QTest::newRow("program resource") << ":/qt-project.org/qmessagebox/images/qtlogo-64.png" << true;
    QTest::newRow("absolute file path") << file << false;
    QTest::newRow("file url") << QUrl::fromLocalFile(file).toString() << false;
    QTest::newRow("remote address") << "http://127.0.0.1:9/logo.png" << false;
    QTest::newRow("data url that is not base64") << "data:image/png,abc" << false;
}

void tst_DocumentRenderer::resourcesOnlyFromDataAndTheProgram()
{
    QFETCH(QString, source);
    QFETCH(bool, loads);
    if (source.startsWith(":/") && !QFile::exists(source))
        QSKIP("this Qt build carries no image resource to load");
    PrintTextDocument document;
    document.setHtml(QStringLiteral("<img src=\"%1\" width=\"8\" height=\"8\">").arg(source.toHtmlEscaped()));
    const QVariant image = document.resource(QTextDocument::ImageResource, QUrl(source));
    QCOMPARE(image.isValid() && !image.value<QImage>().isNull(), loads);
}

void tst_DocumentRenderer::imageHasTheAskedWidthAndInk()
{
    const QImage image = DocumentRenderer::renderImage(
        QStringLiteral("<html><body><p style=\"font-size:20px\">Total 115.00</p></body></html>"), 384, 2.0);
    QCOMPARE(image.width(), 384);
    QVERIFY(image.height() > 20);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    }
    QVERIFY2(dark > 50, "the text must leave ink on the bitmap");
}

void tst_DocumentRenderer::wideDocumentIsLaidOutInCssPixels()
{
    // 74 mm is 279.69 CSS pixels: a full-width table ends there, not at the device's width.
    auto document = DocumentRenderer::layout(QStringLiteral("<table width=\"100%\"><tr><td>a</td></tr></table>"),
                                             DocumentRenderer::mmToCssPx(74));
    QCOMPARE(qRound(document->textWidth() * 100), 27969);
}

void tst_DocumentRenderer::fontFacesAreLeftOut()
{
    const QString html = QStringLiteral("<style>@font-face{font-family:'Tajawal';src:url(data:font/ttf;base64,AAAA)}"
                                        "body{color:#000}@font-face{font-weight:700}</style><p>x</p>");
    QCOMPARE(DocumentRenderer::withoutFontFaces(html), QStringLiteral("<style>body{color:#000}</style><p>x</p>"));
    QCOMPARE(DocumentRenderer::withoutFontFaces(QStringLiteral("<p>plain</p>")), QStringLiteral("<p>plain</p>"));
}

void tst_DocumentRenderer::printFontIsRegistered()
{
    DocumentRenderer::layout(QStringLiteral("<p>x</p>"), 100);
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Tajawal")));
}

QTEST_MAIN(tst_DocumentRenderer)
#include "tst_DocumentRenderer.moc"
