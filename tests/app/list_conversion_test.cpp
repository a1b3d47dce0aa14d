// The file list's batch with the job's fake engine: the continue question,
// stops, failing rows, the after-run action and the end of a run.
#include "app/core/after_action.h"
#include "app/core/list_conversion.h"
#include "app/core/settings_file.h"
#include "tests/app/job_test_support.h"
#include "tests/app/recording_list_view.h"
#include "tests/platform/fake_power_actions.h"

#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

RecordingPowerActions& TestPower();

namespace {

using namespace jobtest;

// One fake behind every engine the run asks for; opens fail for the paths in failing.
struct SharedFake : FakeEngine {
    std::vector<std::string> failing;
    std::vector<std::string> opened;
    int Open(const char* path, const char* owner, const char* user) override
    {
        if (!owner && !user)
            opened.push_back(path);
        for (const std::string& f : failing) {
            if (f == path)
                return PCERR_OPEN_FAILED;
        }
        return FakeEngine::Open(path, owner, user);
    }
};

class ListConversionTest : public ::testing::Test {
protected:
    SharedFake engine;
    FixedClock clock;
    RecordingView view;
    std::string folder = NewFolder("list");
    std::string settingsPath = folder + "Settings.ini";
    CListConversion run{[this] { return std::make_unique<ForwardingEngine>(engine); }, clock};
    std::vector<ConversionOptions> rows;
    ListRunSettings settings;

    void SetUp() override
    {
        engine.pageCount = 3;
        for (const char* name : {"a", "b", "c"}) {
            ConversionOptions row = TiffRecord();
            row.path = folder + name + ".pdf";
            rows.push_back(row);
        }
        settings.settingsPath = settingsPath;
        settings.outputTypeCode = 5;
        settings.log = true;
        settings.logFolder = folder + "logs/";
    }

    CListConversion::Outcome RunAll(bool continueRun = false)
    {
        EXPECT_TRUE(run.Start(rows, continueRun, settings, view, nullptr));
        view.Wait();
        CListConversion::Outcome outcome = run.Finish();
        rows = outcome.rows;
        return outcome;
    }
};

TEST_F(ListConversionTest, ConvertsEveryRowInOrderWithOneLog)
{
    const auto outcome = RunAll();
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(engine.opened, (std::vector<std::string>{rows[0].path, rows[1].path, rows[2].path}));
    EXPECT_EQ(view.selected, (std::vector<int>{0, 1, 2}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.status[i], (std::vector<std::string>{"33", "66", "100", "Completed"})) << i;
        EXPECT_EQ(rows[static_cast<size_t>(i)].done, 1);
    }
    const std::string log = ReadFile(folder + "logs/2024_03_05.log");
    EXPECT_EQ(Tagged(log, "[Input]"), (std::vector<std::string>{rows[0].path, rows[1].path, rows[2].path}));
    EXPECT_EQ(Tagged(log, "[State]").size(), 3u);
}

TEST_F(ListConversionTest, ContinueYesSkipsDoneRowsAndNoConvertsThemAll)
{
    rows[0].done = 1;
    std::vector<std::string> asked;
    bool answer = true;
    const ConfirmQuestion ask = [&](const std::string& q) {
        asked.push_back(q);
        return answer;
    };
    std::vector<ConversionOptions> yesRows = rows;
    ASSERT_TRUE(CListConversion::ChooseContinue(yesRows, ask));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Some files has been processed,\nYes = Continue convert, No = New convert");
    rows = yesRows;
    RunAll(true);
    EXPECT_EQ(engine.opened, (std::vector<std::string>{rows[1].path, rows[2].path}));
    EXPECT_EQ(view.selected, (std::vector<int>{0, 1, 2}));  // a skipped row is selected all the same
    EXPECT_TRUE(view.status[0].empty());

    answer = false;
    rows[0].done = 1;
    rows[1].done = rows[2].done = 0;
    EXPECT_FALSE(CListConversion::ChooseContinue(rows, ask));
    EXPECT_EQ(rows[0].done, 0);

    // All done (or none): no question, a new batch.
    asked.clear();
    for (auto& row : rows)
        row.done = 1;
    EXPECT_FALSE(CListConversion::ChooseContinue(rows, ask));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(rows[2].done, 0);
}

TEST_F(ListConversionTest, StopInTheSecondRowAbortsItAndLeavesTheThird)
{
    std::ofstream(settingsPath) << "[Settings]\nafter=1\n";
    TestPower().calls.clear();
    engine.onPage = [&](int page) {
        if (engine.opened.size() == 2 && page == 2)
            run.RequestStop();
    };
    const auto outcome = RunAll();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(view.Last(0), "Completed");
    EXPECT_EQ(view.Last(1), "Aborted");
    EXPECT_TRUE(view.status[2].empty());
    EXPECT_EQ(rows[0].done, 1);
    EXPECT_EQ(rows[1].done, 0);
    EXPECT_EQ(rows[2].done, 0);
    EXPECT_EQ(engine.opened.size(), 2u);
    CListConversion::PerformAfterRun(outcome, settingsPath);
    EXPECT_TRUE(TestPower().calls.empty());

    // The next run asks (1 of 3 done); Yes converts rows 2 and 3.
    ASSERT_TRUE(CListConversion::ChooseContinue(rows, [](const std::string&) { return true; }));
    engine.onPage = nullptr;
    engine.opened.clear();
    RunAll(true);
    EXPECT_EQ(engine.opened, (std::vector<std::string>{rows[1].path, rows[2].path}));
}

TEST_F(ListConversionTest, EveryRowFailingStillEndsWithTheAfterRunAction)
{
    std::ofstream(settingsPath) << "[Settings]\nafter=1\n";
    TestPower().calls.clear();
    engine.failing = {rows[0].path, rows[1].path, rows[2].path};
    const auto outcome = RunAll();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.status[i], (std::vector<std::string>{"Failed"})) << i;
        EXPECT_EQ(rows[static_cast<size_t>(i)].done, 1) << i;  // a later Continue skips it
    }
    CListConversion::PerformAfterRun(outcome, settingsPath);
    EXPECT_EQ(TestPower().calls, (std::vector<std::string>{"PowerOff"}));
}

TEST_F(ListConversionTest, AfterRunFolderIsTheFirstRowsOrTheDestination)
{
    std::ofstream(settingsPath) << "[Settings]\nafter=6\n";
    std::vector<std::string> opened;
    SetOpenOutputHook([&](const std::string& f) { opened.push_back(f); });

    rows[0].done = 1;  // only later rows are converted: still the first row's folder
    CListConversion::PerformAfterRun(RunAll(true), settingsPath);

    settings.folders.m_nOutMode = 1;
    settings.folders.m_szDestination = folder + "made/by/run";
    const auto outcome = RunAll();
    EXPECT_TRUE(IsDir(folder + "made/by/run"));
    EXPECT_EQ(outcome.afterFolder, folder + "made/by/run/");
    CListConversion::PerformAfterRun(outcome, settingsPath);
    SetOpenOutputHook([](const std::string&) {});
    EXPECT_EQ(opened, (std::vector<std::string>{folder, folder + "made/by/run/"}));
}

TEST_F(ListConversionTest, NoSecondStartUntilTheRunHasFinished)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    engine.onPage = [released](int) { released.wait(); };
    ASSERT_TRUE(run.Start(rows, false, settings, view, nullptr));
    EXPECT_TRUE(run.Running());
    EXPECT_FALSE(run.Start(rows, false, settings, view, nullptr));
    run.RequestStop();
    run.RequestStop();  // a second stop changes nothing
    release.set_value();
    view.Wait();
    EXPECT_FALSE(run.Start(rows, false, settings, view, nullptr));  // ended, not yet finished
    EXPECT_TRUE(run.Finish().stopped);
    EXPECT_FALSE(run.Running());
    engine.onPage = nullptr;
    EXPECT_FALSE(RunAll().stopped);
}

TEST_F(ListConversionTest, ExitProgramRunsAfterTheLogIsWritten)
{
    std::ofstream(settingsPath) << "[Settings]\nafter=5\n";
    bool logThere = false;
    std::thread::id exitThread;
    SetExitProgramHook([&] {
        logThere = IsFile(folder + "logs/2024_03_05.log");
        exitThread = std::this_thread::get_id();
    });
    const auto outcome = RunAll();
    CListConversion::PerformAfterRun(outcome, settingsPath);
    SetExitProgramHook(nullptr);
    EXPECT_TRUE(logThere);
    EXPECT_EQ(exitThread, std::this_thread::get_id());
}

}  // namespace
