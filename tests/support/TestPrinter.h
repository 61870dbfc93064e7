#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// A real CUPS queue of this test process's own, and readers of the PDFs that come out of it.
// scripts/print-queue.sh starts the scheduler, which keeps every job's document, and the
// shared queue "Quvenda_Test". Each test process adds a raw queue of its own beside it
// ("Quvenda_Test_<pid>", removed when the process ends, or by the next one when it did not
// end cleanly) and the readers without a queue read only that queue's jobs, so tests print
// side by side, under any `ctest -j`, and never take another process's job for theirs.
// Without the right to add a queue the shared one is used; QUVENDA_TEST_PRINTER names a
// queue to use as it is.
class TestPrinter
{
public:
    static QString queue();
    // True when the scheduler knows the queue.
    static bool available();

    // Sets up a queue of the caller's own like the shared one (scripts/print-queue.sh), so that
    // no other test's job ever lands among its jobs. True when the queue is there.
    static bool ensureQueue(const QString &name);
    // The job ids of one queue whose documents the scheduler keeps, ascending.
    static QList<int> jobIds(const QString &queue);
    static int lastJobId(const QString &queue);
    // The documents of that queue's jobs after `jobId`, as jobFilesAfter() below.
    static QStringList jobFilesAfter(const QString &queue, int jobId, int count, int timeoutMs = 10000);

    // The job ids whose documents the scheduler keeps, ascending.
    static QList<int> jobIds();
    static int lastJobId();
    // The documents of the jobs after `jobId`, in job order, waiting up to `timeoutMs` for
    // at least `count` of them.
    static QStringList jobFilesAfter(int jobId, int count, int timeoutMs = 10000);
    static QString jobFile(int jobId);

    // Each page's size in points, as pdfinfo reads it.
    static QList<QSizeF> pageSizesPt(const QString &pdf);
    // The text of a PDF as pdftotext reads it (layout kept, ligatures as letters). Its guess
    // of the reading order puts a blank beside a number or a Latin run inside Arabic on the
    // wrong side of it; visualLines() reads what the page shows instead.
    static QString text(const QString &pdf);
    // Each printed line as the page shows it, its glyphs from left to right (Arabic in the
    // letter forms drawn, an isolated letter as its plain letter), one blank wherever the
    // glyphs leave a gap, from the glyph boxes pdftotext reports. Lines of every page in order.
    static QStringList visualLines(const QString &pdf);
    // The boxes (in points, from the page's top left) of the words pdftotext finds on every
    // page whose text is `text`.
    static QList<QRectF> wordBoxes(const QString &pdf, const QString &text);
    // `logical` as GNU FriBidi lays it out on one line in the given base direction, joined and
    // shaped, in the form visualLines() reads.
    static QString fribidiVisual(const QString &logical, bool rightToLeft);
    // Whether one of the `visual` lines holds `expected`.
    static bool showsOnALine(const QStringList &visual, const QString &expected);
};
