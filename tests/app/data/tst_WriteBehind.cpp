#include "app/data/WriteBehind.h"

#include <QtTest>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

// The writer a restore hands its batches to: writes run in order on a thread of their own,
// the first failure reaches the caller at its next call and stops every write after it, and
// once the writer is gone nothing of the caller's is in use.
class TestWriteBehind : public QObject
{
    Q_OBJECT

private slots:
    void writesRunInOrderOnAThreadOfTheirOwn()
    {
        std::vector<int> done;
        std::vector<std::thread::id> threads;
        WriteBehind writer(2);
        for (int i = 0; i < 50; ++i)
            writer.post([&, i] {
                done.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        writer.wait();
        QCOMPARE(int(done.size()), 50);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(done[size_t(i)], i);
        QVERIFY(threads.front() != std::this_thread::get_id());
    }

    // The caller learns of the failure wherever it next hands over or waits, and nothing
    // posted after the failed write runs.
    void theFirstFailureStopsTheWriter_data()
    {
        QTest::addColumn<bool>("atPost");
        QTest::newRow("at the next write handed over") << true;
        QTest::newRow("at the wait for the writes") << false;
    }
    void theFirstFailureStopsTheWriter()
    {
        QFETCH(bool, atPost);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<int> after{0};
        WriteBehind writer(2);
        writer.post([released] {
            released.wait();
            throw std::runtime_error("refused");
        });
        writer.post([&] { ++after; }); // waiting behind the failing write
        release.set_value();
        QString message;
        try {
            if (atPost) {
                for (int i = 0; i < 1000; ++i) // the failure comes at one of these, not later
                    writer.post([&] { ++after; });
            }
            writer.wait();
        } catch (const std::runtime_error &error) {
            message = QString::fromLatin1(error.what());
        }
        QCOMPARE(message, QStringLiteral("refused"));
        QCOMPARE(after.load(), 0);
        // and it stays failed: nothing more is taken
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writer.post([&] { ++after; }));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writer.wait());
        QCOMPARE(after.load(), 0);
    }

    // Gone before its writes ended (the caller failed on its own): it returns only once the
    // write running has ended, so that the caller's buffers and connection are free.
    void goneItWaitsForTheRunningWrite()
    {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> started;
        std::atomic<bool> running{false};
        std::atomic<int> finished{0};
        std::thread releaser;
        {
            WriteBehind writer(2);
            writer.post([&, released] {
                running = true;
                started.set_value();
                released.wait();
                running = false;
                ++finished;
            });
            writer.post([] {});
            started.get_future().wait();
            releaser = std::thread([&] { release.set_value(); });
        }
        QVERIFY(!running);
        QCOMPARE(finished.load(), 1);
        releaser.join();
    }
};

QTEST_GUILESS_MAIN(TestWriteBehind)
#include "tst_WriteBehind.moc"
