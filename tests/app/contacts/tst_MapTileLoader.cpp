#include "app/contacts/MapTileLoader.h"
#include "app/contacts/WebMercator.h"
#include "support/LoopbackHttpServer.h"
#include "support/PeakMemory.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {

// A PNG of one colour of that size: small as a file whatever its size once decoded (a byte
// a pixel).
QByteArray plainPng(int width, int height)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0xf2, 0xef, 0xe9), qRgb(0, 0, 0)});
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A plain tile as the tile servers send one: full colour, a tile's size.
QByteArray colourTile()
{
    QImage image(WebMercator::TileSize, WebMercator::TileSize, QImage::Format_RGB32);
    image.fill(QColor(0xf2, 0xef, 0xe9));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The tiles a map fetches against a loopback tile server: a tile larger than a tile is
// refused from its header, and the tiles kept in memory are bounded by their bytes.
class TestMapTileLoader : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    QByteArray m_tile;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_server.setHandler([this](const QString &, const QUrl &, const QByteArray &) -> LoopbackHttpServer::Reply {
            return {200, "image/png", m_tile.isEmpty() ? colourTile() : m_tile};
        });
        MapTileLoader::setTileTemplates(m_server.baseUrl() + "/osm/{z}/{x}/{y}.png", QString(), QString());
        MapTileLoader::setUrlFilter([](const QUrl &url) { return url.host() == "127.0.0.1"; });
    }

    void init()
    {
        MapTileLoader::resetShared();
        m_tile.clear();
    }

    void decodedTiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("decoded"); // invalid: refused
        const int side = WebMercator::TileSize;
        QTest::newRow("a tile") << plainPng(side, side) << QSize(side, side);
        QTest::newRow("a smaller tile") << plainPng(128, 64) << QSize(128, 64);
        QTest::newRow("one column too wide") << plainPng(side + 1, side) << QSize();
        QTest::newRow("one row too high") << plainPng(side, side + 1) << QSize();
        QTest::newRow("5,600 a side") << plainPng(5600, 5600) << QSize();
        QTest::newRow("no image") << QByteArray("<html>busy</html>") << QSize();
        QTest::newRow("nothing") << QByteArray() << QSize();
    }
    void decodedTiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, decoded);
        const QImage image = MapTileLoader::decodeTile(bytes);
        QCOMPARE(image.isNull(), !decoded.isValid());
        if (decoded.isValid())
            QCOMPARE(image.size(), decoded);
    }

    // Eight crafted tiles of 5,600 pixels a side (small files, 30 MB each decoded) are refused before
    // they are decoded: they neither reach the cache nor the process's memory.
    void craftedHugeTilesTakeNoMemory()
    {
        m_tile = plainPng(5600, 5600);
        QVERIFY(m_tile.size() < 200 * 1024);
        QVERIFY(PeakMemory::reset());
        const qint64 before = PeakMemory::mib();
        MapTileLoader loader;
        loader.restart();
        QSignalSpy failed(&loader, &MapTileLoader::failed);
        for (int x = 0; x < 8; ++x)
            QVERIFY(!loader.tile(13, x, 0));
        // The fourth failure and each after it say the tiles could not be had.
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 5, 20000);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("osm-tiles"));
        QCOMPARE(loader.loadedTiles(), 0);
        QCOMPARE(MapTileLoader::cachedTileBytes(), 0);
        const qint64 grown = PeakMemory::mib() - before;
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("peak grew by %1 MiB").arg(grown)));
    }

    // More tiles than the memory cache holds: every one loads, the cache keeps no more bytes
    // than its bound and drops the oldest, and a dropped tile is fetched again.
    void theCacheIsBoundedByBytes()
    {
        const qsizetype tileBytes = MapTileLoader::decodeTile(colourTile()).sizeInBytes();
        const int count = int(MapTileLoader::tileCacheLimit() / tileBytes) + 40;
        MapTileLoader loader;
        loader.restart();
        for (int x = 0; x < count; ++x)
            loader.tile(15, x, 0);
        QTRY_COMPARE_WITH_TIMEOUT(loader.loadedTiles(), count, 60000);
        QVERIFY(MapTileLoader::cachedTileBytes() <= MapTileLoader::tileCacheLimit());
        QVERIFY(MapTileLoader::cachedTileBytes() > MapTileLoader::tileCacheLimit() - tileBytes);
        QVERIFY(loader.tile(15, count - 1, 0)); // the newest is kept
        QVERIFY(!loader.tile(15, 0, 0));        // the oldest went, and is fetched again
        QTRY_COMPARE(loader.loadedTiles(), count + 1);
    }
};

QTEST_GUILESS_MAIN(TestMapTileLoader)
#include "tst_MapTileLoader.moc"
