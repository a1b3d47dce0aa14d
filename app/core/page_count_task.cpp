#include "app/core/page_count_task.h"

#include "app/core/pdf_open.h"

CPageCountTask::CPageCountTask(EngineFactory factory) : m_factory(std::move(factory)) {}

CPageCountTask::~CPageCountTask()
{
    Cancel();
    Join();
}

bool CPageCountTask::Start(std::vector<Request> requests, OnCount onCount, OnDone onDone)
{
    if (m_thread.joinable())
        return false;
    m_cancel = false;
    m_thread = std::thread([this, requests = std::move(requests), onCount = std::move(onCount),
                            onDone = std::move(onDone)] {
        std::unique_ptr<IEngine> engine = requests.empty() ? nullptr : m_factory();
        // A count that hangs in the engine ends when the task is cancelled.
        if (engine)
            engine->SetStopFlag(&m_cancel);
        for (size_t i = 0; i < requests.size() && !m_cancel && engine; ++i) {
            const int count = CountPages(*engine, requests[i].path, requests[i].password);
            if (onCount)
                onCount(i, count);
        }
        // Its helper is gone before the task says it is done.
        engine.reset();
        if (onDone)
            onDone();
    });
    return true;
}

void CPageCountTask::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}
