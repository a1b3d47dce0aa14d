// The options page's choices that apply to every run, as the drivers read
// them from the settings file.
#pragma once

#include "app/core/settings_file.h"

#include <string>

struct RunOptions {
    int after = 0;     // after-run action code (after_action.h)
    int exists = 2;    // 0 ask, 1 overwrite, 2 new name
    int priority = 2;  // 0 idle .. 4 high; any other value applies nothing
    int log = 0;       // 1: record the run's log
    std::string logpath;
};

RunOptions LoadRunOptions(const CSettingsFile& settings);
// Every value as it stands, out-of-range ones included.
void SaveRunOptions(CSettingsFile& settings, const RunOptions& options);

// A worker calls this first thing on its own thread with the stored
// priority; a value outside 0..4 keeps the thread's priority.
void ApplyWorkerPriority(int priority);
