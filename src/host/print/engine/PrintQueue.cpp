#include "host/print/engine/PrintQueue.h"

#include "host/print/engine/SystemSpooler.h"

#include <QtConcurrent/QtConcurrentRun>

PrintQueue::PrintQueue(Submit submit) : m_submit(submit ? std::move(submit) : Submit(&SystemSpooler::submit))
{
    // One worker keeps the jobs in their order; it stays alive between jobs so that a
    // receipt right after a sale does not wait for a thread to start.
    m_thread.setMaxThreadCount(1);
    m_thread.setExpiryTimeout(-1);
}

PrintQueue::~PrintQueue()
{
    m_thread.waitForDone();
}

QFuture<int> PrintQueue::enqueue(PrintRequest request)
{
    return QtConcurrent::run(&m_thread, [submit = m_submit, request = std::move(request)] { return submit(request); });
}

void PrintQueue::waitForDone()
{
    m_thread.waitForDone();
}
