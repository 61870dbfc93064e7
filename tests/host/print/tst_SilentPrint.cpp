/*
 * Sends print commands through the dispatcher to a real CUPS queue and inspects the jobs that come
 * out. A test notes the last job id, dispatches a command, waits for the reply, and then reads the
 * job files newer than that id. Page size and text are taken from those files, so the check covers
 * the way to the queue and not just the reply. For refused commands the last job id must not have
 * moved. All tests share one dispatcher and one queue, set up once before the first of them.
 */
#include "host/BridgeState.h"
#include "host/dispatch/CommandDispatcher.h"
#include "host/dispatch/CommandError.h"
#include "host/print/PrintCommands.h"
#include "host/print/engine/PrintQueue.h"
#include "support/TestPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// Silent printing on a real CUPS queue: what the commands answer and what comes out.
class tst_SilentPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageSizeComesOutExactly_data();
    void pageSizeComesOutExactly();
    void unusablePagesAreRefused_data();
    void unusablePagesAreRefused();
    void quickCallsAllPrint();
    void unknownPrinterIsRefusedAndLogged();
    void documentUsesThePrintersPage();
    void listIncludesTheQueue();

private:
    CommandReply call(const QString &name, const QJsonObject &args);

    // Order matters: the dispatcher is built on the state, and the commands installed in it work
    // with the queue. Members are destroyed in reverse, so the dispatcher goes before both.
    PrintQueue m_queue;
    BridgeState m_state;
    CommandDispatcher m_dispatcher{m_state};
};

void tst_SilentPrint::initTestCase()
{
    // A failure in initTestCase() keeps Qt Test from running the other tests, so without the queue
    // they do not fail one by one.
    if (!TestPrinter::available())
        QFAIL("the CUPS test queue is missing: run scripts/print-queue.sh");
    PrintCommands::install(m_dispatcher, m_queue);
}

CommandReply tst_SilentPrint::call(const QString &name, const QJsonObject &args)
{
    // Dispatching returns at once with a future; the wait below keeps the event loop running until
    // the reply is there or 20 seconds are over.
    QFuture<CommandReply> reply = m_dispatcher.dispatch(name, args);
    // The macro leaves its function by a plain return when it fails, which a function with a
    // result does not allow. Inside the lambda it leaves just the lambda, and the next line then
    // gives a failure reply instead of blocking on result().
    [&] { QTRY_VERIFY_WITH_TIMEOUT(reply.isFinished(), 20000); }();
    return reply.isFinished() ? reply.result() : CommandReply::failure("no answer");
}

void tst_SilentPrint::pageSizeComesOutExactly_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QSizeF>("points");

    // Points are millimetres x 72 / 25.4: 38 mm make 107.72 and 25 mm make 70.87.
    QTest::newRow("label 38 x 25 object") << QByteArray(R"({"widthMm":38,"heightMm":25})") << QSizeF(107.72, 70.87);
    // Wider than tall: the sides must come out in the order given, not turned to portrait.
    QTest::newRow("label 50 x 25 array, landscape") << QByteArray("[50,25]") << QSizeF(141.73, 70.87);
    QTest::newRow("70 x 297 portrait") << QByteArray("[70,297]") << QSizeF(198.43, 841.89);
    QTest::newRow("equal sides") << QByteArray("[40,40]") << QSizeF(113.39, 113.39);
}

void tst_SilentPrint::pageSizeComesOutExactly()
{
    QFETCH(QByteArray, page);
    QFETCH(QSizeF, points);
    const int before = TestPrinter::lastJobId();
    // Wrapped in one more array, an object and an array come out as a QJsonValue in the same way,
    // by taking the first element.
    const QJsonValue pageValue = QJsonDocument::fromJson("[" + page + "]").array().at(0);
    const CommandReply reply = call("print_invoice", {{"html", "<html><body><p>Label 123</p></body></html>"},
                                                      {"printer", TestPrinter::queue()},
                                                      {"page", pageValue}});
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QVERIFY(reply.value.isNull());
    const QStringList jobs = TestPrinter::jobFilesAfter(before, 1);
    QCOMPARE(jobs.size(), 1);
    const QList<QSizeF> sizes = TestPrinter::pageSizesPt(jobs.first());
    QCOMPARE(sizes.size(), 1);
    // Half a point, about 0.18 mm, allows for rounding. Swapped sides would miss by far more:
    // about 71 points for the 50 x 25 label.
    QVERIFY2(qAbs(sizes.first().width() - points.width()) <= 0.5 && qAbs(sizes.first().height() - points.height()) <= 0.5,
             qPrintable(QString("page %1 x %2 pt").arg(sizes.first().width()).arg(sizes.first().height())));
    QVERIFY(TestPrinter::text(jobs.first()).contains("Label 123"));
}

void tst_SilentPrint::unusablePagesAreRefused_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("error");

    // This page fails while the arguments are read, as its message shows; the next two have the
    // right shape and fail on their values. The texts are compared in full, so a change of wording
    // has to be made here as well.
    QTest::newRow("three numbers") << QByteArray("[1,2,3]")
                                   << "invalid args `page` for command `print_invoice`: invalid length 3, expected struct "
                                      "PageSetup with 2 elements";
    QTest::newRow("zero width") << QByteArray("[0,25]")
                                << "invalid page size 0 x 25 mm: width and height must be finite and positive";
    QTest::newRow("negative height") << QByteArray(R"({"widthMm":38,"heightMm":-25})")
                                     << "invalid page size 38 x -25 mm: width and height must be finite and positive";
}

void tst_SilentPrint::unusablePagesAreRefused()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, error);
    const int before = TestPrinter::lastJobId();
    const QJsonValue pageValue = QJsonDocument::fromJson("[" + page + "]").array().at(0);
    const CommandReply reply = call("print_invoice", {{"html", "<p>x</p>"}, {"printer", TestPrinter::queue()}, {"page", pageValue}});
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, error);
    // The refusal must come before anything is handed to the printer.
    QCOMPARE(TestPrinter::lastJobId(), before);
}

void tst_SilentPrint::quickCallsAllPrint()
{
    const int before = TestPrinter::lastJobId();
    QList<QFuture<CommandReply>> replies;
    // The three calls are started without waiting in between, so they are under way together.
    // Waiting comes in a second loop.
    for (const char *word : {"first", "second", "third"})
        replies.append(m_dispatcher.dispatch("print_invoice", {{"html", QString("<p>%1 receipt</p>").arg(word)},
                                                               {"printer", TestPrinter::queue()}}));
    for (QFuture<CommandReply> &reply : replies) {
        QTRY_VERIFY_WITH_TIMEOUT(reply.isFinished(), 20000);
        QVERIFY2(reply.result().ok, qPrintable(reply.result().error));
    }
    // Each call is its own job; none replaces another.
    const QStringList jobs = TestPrinter::jobFilesAfter(before, 3);
    QCOMPARE(jobs.size(), 3);
    QStringList printed;
    for (const QString &job : jobs)
        printed.append(TestPrinter::text(job).simplified());
    // Sorted, so that the comparison does not depend on the order in which the jobs came out.
    printed.sort();
    QCOMPARE(printed, (QStringList{"first receipt", "second receipt", "third receipt"}));
}

void tst_SilentPrint::unknownPrinterIsRefusedAndLogged()
{
    const int before = TestPrinter::lastJobId();
    // Both commands have to refuse in the same words, and neither may fall back to another
    // printer.
    for (const char *command : {"print_invoice", "print_document"}) {
        const CommandReply reply = call(command, {{"html", "<p>x</p>"}, {"printer", "Kitchen Printer That Is Gone"}});
        QVERIFY(!reply.ok);
        QCOMPARE(reply.error, QString("printer `Kitchen Printer That Is Gone` was not found"));
    }
    QCOMPARE(TestPrinter::lastJobId(), before);
}

void tst_SilentPrint::documentUsesThePrintersPage()
{
    const int before = TestPrinter::lastJobId();
    // No page is passed here, unlike with the invoice, so the paper has to come from the printer.
    const CommandReply reply = call("print_document", {{"html", "<html><head><title>Order Ticket INV-00007</title></head>"
                                                                "<body><p>Order Ticket</p></body></html>"},
                                                       {"printer", TestPrinter::queue()}});
    QVERIFY2(reply.ok, qPrintable(reply.error));
    const QStringList jobs = TestPrinter::jobFilesAfter(before, 1);
    QCOMPARE(jobs.size(), 1);
    // A4 is 595 x 842 points and Letter 612 x 792, so either passes the limits of 500 and 700
    // below, while an 80 mm roll, 227 points wide, would not.
    const QList<QSizeF> sizes = TestPrinter::pageSizesPt(jobs.first());
    QCOMPARE(sizes.size(), 1);
    // The queue's own default paper (A4 or Letter), not a size of the document's making.
    QVERIFY(sizes.first().width() > 500 && sizes.first().height() > 700);
    QVERIFY(TestPrinter::text(jobs.first()).contains("Order Ticket"));
}

void tst_SilentPrint::listIncludesTheQueue()
{
    const CommandReply reply = call("list_printers", {});
    QVERIFY(reply.ok);
    // The reply is an array of printer names, so the queue is looked up as a plain string.
    QVERIFY(reply.value.toArray().contains(TestPrinter::queue()));
}

QTEST_MAIN(tst_SilentPrint)
#include "tst_SilentPrint.moc"
