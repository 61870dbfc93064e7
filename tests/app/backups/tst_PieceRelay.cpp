/*
 * Passes byte pieces from the test's thread through a PieceRelay to a callback that works on them
 * elsewhere, and checks order, waiting, failure and giving up. push() queues a piece and waits
 * when the queue is full; finish() returns once the rest is consumed, or throws what the callback
 * threw. Results are therefore read only after finish(), after a caught error or after the relay
 * is gone.
 */
#include "app/archive/ZipWriter.h"
#include "app/backups/PieceRelay.h"
#include "app/core/AppError.h"

#include <QtTest>

#include <atomic>
#include <random>

class tst_PieceRelay : public QObject
{
    Q_OBJECT

private slots:
    void piecesArriveWholeAndInOrder();
    void producerWaitsForASlowConsumer();
    void consumerFailureReachesTheProducer_data();
    void consumerFailureReachesTheProducer();
    void givingUpDropsWhatIsQueued();
    void archiveIsTheSameAsWrittenDirectly();
};

void tst_PieceRelay::piecesArriveWholeAndInOrder()
{
    // Neither this nor the counter is atomic: they are read only after finish(), when the consumer
    // has no more pieces to handle.
    QByteArray seen;
    int pieces = 0;
    PieceRelay relay([&](QByteArrayView piece) {
        seen.append(piece.data(), piece.size());
        ++pieces;
    });
    QByteArray sent;
    QByteArray buffer;
    for (int i = 0; i < 500; ++i) {
        // The producer reuses its buffer at once, as the snapshot's JSON buffer does.
        buffer = QByteArray::number(i).repeated(i % 7 + 1) + ',';
        sent += buffer;
        relay.push(buffer);
        // Overwrites the bytes just pushed. If the relay kept a mere view of them, x characters
        // would turn up in what the consumer saw.
        buffer.fill('x');
    }
    relay.finish();
    QCOMPARE(pieces, 500);
    QCOMPARE(seen, sent);
}

void tst_PieceRelay::producerWaitsForASlowConsumer()
{
    std::atomic<int> taken{0};
    std::atomic<int> mostAhead{0};
    std::atomic<int> pushed{0};
    PieceRelay relay(
        [&](QByteArrayView) {
            // The consumer is made far slower than the loop that pushes, so the queue fills and
            // push() has to wait. The count goes up after the pause, so a piece in hand still
            // counts as not taken.
            QThread::msleep(2);
            ++taken;
        },
        3);
    for (int i = 0; i < 40; ++i) {
        relay.push("piece");
        ++pushed;
        mostAhead = std::max(mostAhead.load(), pushed - taken);
    }
    relay.finish();
    QCOMPARE(taken.load(), 40);
    // Three waiting and one in the consumer's hands at most.
    QVERIFY2(mostAhead <= 4, qPrintable(QString::number(mostAhead)));
}

void tst_PieceRelay::consumerFailureReachesTheProducer_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<int>("pushes");
    // With 200 pushes and a pause after each, the failure on piece 2 has ample time to surface in
    // push(). In the next row no push follows the failing piece, so only finish() can report it.
    QTest::newRow("early, seen at a later push") << 2 << 200;
    QTest::newRow("on the last piece, seen at finish") << 5 << 5;
}

void tst_PieceRelay::consumerFailureReachesTheProducer()
{
    QFETCH(int, failAt);
    QFETCH(int, pushes);
    int count = 0;
    PieceRelay relay([&](QByteArrayView) {
        if (++count == failAt)
            throw AppError(QStringLiteral("The archive is too large (4 GiB or more)"), QStringLiteral("ARCHIVE_TOO_LARGE"));
    });
    QString code;
    try {
        for (int i = 0; i < pushes; ++i) {
            relay.push("piece");
            QThread::usleep(200);
        }
        relay.finish();
    } catch (const AppError &error) {
        code = error.code();
    }
    QCOMPARE(code, QStringLiteral("ARCHIVE_TOO_LARGE"));
    // The callback must not be called again once it has thrown, even if pieces were still queued.
    QCOMPARE(count, failAt);
}

void tst_PieceRelay::givingUpDropsWhatIsQueued()
{
    std::atomic<int> taken{0};
    {
        PieceRelay relay(
            [&](QByteArrayView) {
                QThread::msleep(20);
                ++taken;
            },
            4);
        // Five pieces need about 100 ms to consume, while pushing them takes far less, so a relay
        // that drained its queue on destruction would bring the count to 5.
        for (int i = 0; i < 5; ++i)
            relay.push("piece");
        // Leaving the scope without finish(), as a failing backup does.
    }
    QVERIFY(taken < 5);
}

void tst_PieceRelay::archiveIsTheSameAsWrittenDirectly()
{
    // Enough text to pass the stored-or-deflated probe and several deflate calls.
    std::mt19937 random(11);
    // The pieces are made once, from a fixed seed, and used for both archives. Together they come
    // to about 3 MB of text.
    QList<QByteArray> pieces;
    for (int i = 0; i < 60; ++i) {
        QByteArray piece;
        for (int row = 0; row < 2000; ++row)
            piece += "{\"id\":" + QByteArray::number(quint32(random()) % 100000) + ",\"name\":\"item\"},";
        pieces.append(piece);
    }
    // A fixed time, since an archive stores its entries' times and two readings of the clock could
    // differ.
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
    const auto archive = [&](bool relayed) {
        ZipWriter writer(moment, 1);
        writer.add(QStringLiteral("manifest.json"), "{}");
        writer.beginEntry(QStringLiteral("data.json"));
        if (relayed) {
            PieceRelay relay([&writer](QByteArrayView piece) { writer.write(piece); });
            for (const QByteArray &piece : pieces)
                relay.push(piece);
            // Has to come before endEntry(): until it returns, the callback may still be writing
            // to the same writer.
            relay.finish();
        } else {
            for (const QByteArray &piece : pieces)
                writer.write(piece);
        }
        writer.endEntry();
        return writer.finish();
    };
    QCOMPARE(archive(true), archive(false));
}

QTEST_GUILESS_MAIN(tst_PieceRelay)
#include "tst_PieceRelay.moc"
