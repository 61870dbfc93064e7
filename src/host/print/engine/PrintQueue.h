#pragma once

#include "host/print/engine/PrintRequest.h"

#include <QFuture>
#include <QThreadPool>

#include <functional>

// The host's print queue: jobs are rendered and submitted one after another, in the order
// they came, on a thread of their own (never the GUI thread), and none is ever dropped or
// replaced by a later one. Each job's future gives the spooler's job id, or fails with
// PrintFailure.
class PrintQueue
{
public:
    using Submit = std::function<int(const PrintRequest &request)>;

    // `submit` does the work of one job (the system spooler unless a test says otherwise).
    explicit PrintQueue(Submit submit = {});
    ~PrintQueue();
    PrintQueue(const PrintQueue &) = delete;
    PrintQueue &operator=(const PrintQueue &) = delete;

    QFuture<int> enqueue(PrintRequest request);
    // Blocks until every queued job has been submitted.
    void waitForDone();

private:
    Submit m_submit;
    QThreadPool m_thread;
};
