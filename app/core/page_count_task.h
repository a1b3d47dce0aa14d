// Page counts of files for the list, counted on a worker thread so that the
// window never waits for the engine.
#pragma once

#include "app/core/engine_factory.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CPageCountTask {
public:
    struct Request {
        std::string path;
        std::string password;
    };
    // Both called on the worker thread: a request's index and its count
    // (CountPages), then once when the task ends, cancelled or not.
    using OnCount = std::function<void(size_t index, int count)>;
    using OnDone = std::function<void()>;

    explicit CPageCountTask(EngineFactory factory);
    ~CPageCountTask();  // cancels and joins
    CPageCountTask(const CPageCountTask&) = delete;
    CPageCountTask& operator=(const CPageCountTask&) = delete;

    // Starts counting; false while an earlier task has not been joined.
    bool Start(std::vector<Request> requests, OnCount onCount, OnDone onDone);
    // No request after the current one is counted.
    void Cancel() { m_cancel = true; }
    // Waits for the worker (after OnDone, this returns at once).
    void Join();
    bool Started() const { return m_thread.joinable(); }

private:
    EngineFactory m_factory;
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
};
