// The stored priority on the conversion workers: each driver's worker thread
// takes it as it starts, the thread that started the run keeps its own, and
// the engine helper that a worker starts inherits the worker's.
#include "app/core/list_conversion.h"
#include "app/core/monitor_run.h"
#include "app/core/run_options.h"
#include "app/core/supervised_engine.h"
#include "platform/core/thread_priority.h"
#include "tests/app/job_test_support.h"
#include "tests/app/recording_list_view.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using namespace jobtest;

const std::string kHelper = std::string(TESS_BINARY_DIR) + "/bin/tessaline-engine";

// The nice value the engine saw on the thread that opened a document.
struct NiceRecordingEngine : FakeEngine {
    std::atomic<int> seen{INT_MIN};
    int Open(const char* path, const char* owner, const char* user) override
    {
        seen = platform::CurrentThreadNiceValue();
        return FakeEngine::Open(path, owner, user);
    }
};

// The nice value a worker should end with for a stored priority, given the
// nice value of the thread that starts it. Raising needs a privilege; without
// it the worker keeps the starting value.
bool Expected(int priority, int base, int seen)
{
    if (priority < 0 || priority > 4)
        return seen == base;
    const int wanted = platform::NiceValueOf(static_cast<platform::PriorityClass>(priority));
    return seen == wanted || (wanted < base && seen == base);
}

const int kPriorities[] = {0, 1, 2, 3, 4, -1, 5, 99};

TEST(WorkerPriority, TheListWorkerTakesTheStoredPriority)
{
    const std::string folder = NewFolder("priority-list");
    WriteFile(folder + "a.pdf");
    const int base = platform::CurrentThreadNiceValue();
    for (const int priority : kPriorities) {
        SCOPED_TRACE("priority " + std::to_string(priority));
        NiceRecordingEngine engine;
        FixedClock clock;
        CListConversion run([&engine] { return std::make_unique<ForwardingEngine>(engine); }, clock);
        ConversionOptions row = TiffRecord();
        row.path = folder + "a.pdf";
        ListRunSettings settings;
        settings.outputTypeCode = 5;
        settings.settingsPath = folder + "Settings.ini";
        settings.priority = priority;
        RecordingView view;
        ASSERT_TRUE(run.Start({row}, false, settings, view, nullptr));
        view.Wait();
        run.Finish();
        ASSERT_NE(engine.seen.load(), INT_MIN) << "the engine was not reached";
        EXPECT_TRUE(Expected(priority, base, engine.seen)) << "nice " << engine.seen << ", base " << base;
        EXPECT_EQ(platform::CurrentThreadNiceValue(), base) << "the starting thread changed";
    }
    // The lowered classes really are below a normal thread.
    EXPECT_EQ(platform::NiceValueOf(platform::PriorityClass::Idle), 19);
    EXPECT_EQ(platform::NiceValueOf(platform::PriorityClass::BelowNormal), 10);
}

TEST(WorkerPriority, TheMonitorWorkerTakesTheStoredPriority)
{
    const int base = platform::CurrentThreadNiceValue();
    for (const int priority : {0, 1, 2, 7}) {
        SCOPED_TRACE("priority " + std::to_string(priority));
        const std::string root = NewFolder("priority-monitor");
        mkdir((root + "in").c_str(), 0700);
        mkdir((root + "out").c_str(), 0700);
        WriteFile(root + "in/a.pdf");
        NiceRecordingEngine engine;
        FixedClock clock;
        CThreadSleeper sleeper;
        CMonitorRun run(engine, clock, sleeper);
        MonitorSettings settings;
        settings.m_szInputFolder = root + "in/";
        settings.m_szOutputFolder = root + "out/";
        settings.outputTypeCode = 5;
        settings.settingsPath = root + "Settings.ini";
        settings.priority = priority;
        run.Prepare(settings, TiffRecord());
        std::thread worker([&run] { run.RunMonitor(); });
        worker.join();
        run.Finish();
        ASSERT_NE(engine.seen.load(), INT_MIN) << "the engine was not reached";
        EXPECT_TRUE(Expected(priority, base, engine.seen)) << "nice " << engine.seen << ", base " << base;
        EXPECT_EQ(platform::CurrentThreadNiceValue(), base);
    }
}

// Field 19 of /proc/PID/stat: the process's nice value.
int NiceOfProcess(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int k = 3; k <= 19 && fields >> field; ++k) {
    }
    return std::stoi(field);
}

TEST(WorkerPriority, TheEngineHelperRunsAtItsWorkersPriority)
{
    // The conversions themselves run in the helper: it must not escape the class.
    const std::string folder = NewFolder("priority-helper");
    WriteFile(folder + "a.pdf", "not a pdf");
    int helperNice = INT_MIN;
    std::thread worker([&] {
        ApplyWorkerPriority(static_cast<int>(platform::PriorityClass::Idle));
        CSupervisedEngine engine(kHelper);
        engine.Open((folder + "a.pdf").c_str(), nullptr, nullptr);
        if (engine.HelperPid() > 0)
            helperNice = NiceOfProcess(engine.HelperPid());
    });
    worker.join();
    EXPECT_EQ(helperNice, 19);
}

}  // namespace
