// A list run's view that records what the run shows and lets a test wait for its end.
#pragma once

#include "app/core/list_conversion.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct RecordingView : IListRunView {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::vector<int> selected;
    std::map<int, std::vector<std::string>> status;
    void SelectRow(int row) override
    {
        std::lock_guard<std::mutex> g(lock);
        selected.push_back(row);
    }
    void SetRowStatus(int row, const std::string& text) override
    {
        std::lock_guard<std::mutex> g(lock);
        status[row].push_back(text);
    }
    void RunEnded() override
    {
        std::lock_guard<std::mutex> g(lock);
        done = true;
        ended.notify_all();
    }
    // Waits for the end of the run, then is ready for the next one.
    void Wait()
    {
        std::unique_lock<std::mutex> g(lock);
        ended.wait(g, [this] { return done; });
        done = false;
    }
    std::string Last(int row) { return status[row].empty() ? "" : status[row].back(); }
};
