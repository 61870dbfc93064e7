#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

// The real CUPS test queue that scripts/print-queue.sh sets up (a raw queue whose
// scheduler keeps every job's document), and readers of the PDFs that come out of it.
class TestPrinter
{
public:
    static QString queue() { return QStringLiteral("Quvenda_Test"); }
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
    // The text of a PDF as pdftotext reads it (layout kept, ligatures as letters).
    static QString text(const QString &pdf);
};
