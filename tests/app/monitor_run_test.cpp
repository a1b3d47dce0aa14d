// The monitor run on temporary trees, with a fake engine and a fake sleeper.
#include "app/core/after_action.h"
#include "app/core/app_state.h"
#include "app/core/monitor_run.h"
#include "platform/core/paths.h"
#include "tests/app/job_test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace jobtest;

// The fake engine, told by the source's file name how to behave: "bad" does
// not open, "empty" has no pages, "pagefail" cannot write its page 1.
struct NamedEngine : FakeEngine {
    std::vector<std::string> opened;
    std::string current;
    std::function<void(const std::string& source)> onOpen;

    int Open(const char* path, const char* owner, const char* user) override
    {
        FakeEngine::Open(path, owner, user);
        opened.emplace_back(path);
        current = path;
        if (onOpen)
            onOpen(current);
        return Has("bad") ? PCERR_OPEN_FAILED : 7;
    }
    int PageCount(int) override { return Has("empty") ? 0 : 2; }
    int ConvertPageTo(int handle, int page, const char* name) override
    {
        const int result = FakeEngine::ConvertPageTo(handle, page, name);
        return Has("pagefail") && page == 1 ? PCERR_WRITE_FAILED : result;
    }
    bool Has(const char* word) const { return platform::SplitPath(current).name.find(word) != std::string::npos; }
    size_t Opens(const std::string& path) const { return std::count(opened.begin(), opened.end(), path); }
};

// Records the pauses; a hook runs after each one.
struct FakeSleeper : ISleeper {
    std::vector<int> sleeps;
    std::function<void()> afterSleep;
    void Sleep(int milliseconds) override
    {
        sleeps.push_back(milliseconds);
        if (afterSleep)
            afterSleep();
    }
};

struct RecordingStatus : IMonitorStatusSink {
    std::vector<std::string> texts;
    std::function<void(const std::string&)> onShow;
    void ShowStatus(const std::string& text) override
    {
        texts.push_back(text);
        if (onShow)
            onShow(text);
    }
};

class MonitorRunTest : public ::testing::Test {
protected:
    NamedEngine engine;
    FixedClock clock;
    FakeSleeper sleeper;
    RecordingStatus status;
    std::string root = NewFolder("monitor");
    std::string in = root + "in/";
    std::string out = root + "out/";
    MonitorSettings settings;
    CMonitorRun run{engine, clock, sleeper};
    int pauses = 0;

    void SetUp() override
    {
        mkdir(in.c_str(), 0700);
        mkdir(out.c_str(), 0700);
        settings.m_szInputFolder = in;
        settings.m_szOutputFolder = out;
        settings.outputTypeCode = kOutputTypeTif;
        run.SetStatusSink(&status);
    }

    void Start()
    {
        run.Prepare(settings, TiffRecord());
        run.RunMonitor();
    }

    // Interval mode that stops after the given number of passes.
    void RunPasses(int passes, int interval = 1)
    {
        settings.runsec = 1;
        settings.m_nInterval = interval;
        pauses = 0;
        sleeper.afterSleep = [&] {
            if (++pauses == passes * interval)
                run.RequestStop();
        };
        Start();
    }

    std::string Make(const std::string& relative, const std::string& text = "x")
    {
        const std::string path = in + relative;
        CPathHelper().CreateFolders(path);
        WriteFile(path, text);
        return path;
    }
};

TEST_F(MonitorRunTest, ASinglePassConvertsTheFolderInNameOrderAndLeavesTheSources)
{
    Make("b.PDF");
    Make("a.pdf");
    Make("c.pdf.txt");
    Make("d.pdf/inner.pdf");  // a folder named like a PDF
    Make("sub/e.pdf");
    mkfifo((in + "pipe.pdf").c_str(), 0600);
    std::string opened;
    SetOpenOutputHook([&](const std::string& folder) { opened = folder; });
    settings.after = kAfterOpenOutput;
    Start();

    EXPECT_EQ(run.Files(), (std::vector<std::string>{in + "a.pdf", in + "b.PDF"}));
    EXPECT_EQ(status.texts, (std::vector<std::string>{"Current: " + in + "a.pdf", "Current: " + in + "b.PDF", ""}));
    EXPECT_TRUE(IsFile(in + "a.pdf"));
    EXPECT_TRUE(IsFile(in + "b.PDF"));
    EXPECT_FALSE(IsDir(in + "_converted"));
    EXPECT_FALSE(IsDir(in + "_failed"));
    EXPECT_TRUE(sleeper.sleeps.empty());

    EXPECT_TRUE(run.AfterActionDue());
    run.Finish();
    EXPECT_EQ(opened, out);
    SetOpenOutputHook([](const std::string&) {});
}

TEST_F(MonitorRunTest, AnEmptyFolderShowsTheMessageAndTheActionStillRuns)
{
    std::string opened = "none";
    SetOpenOutputHook([&](const std::string& folder) { opened = folder; });
    settings.after = kAfterOpenOutput;
    Start();
    EXPECT_EQ(status.texts,
              (std::vector<std::string>{"Current: Please add more supported files to the folder!", ""}));
    run.Finish();
    EXPECT_EQ(opened, out);
    SetOpenOutputHook([](const std::string&) {});
}

TEST_F(MonitorRunTest, SubfoldersAreWalkedDepthFirstWithoutProcessedFoldersOrLoops)
{
    Make("z.pdf");
    Make("b/b1.pdf");
    Make("a/a1.pdf");
    Make("a/deep/a2.pdf");
    Make("_converted/old.pdf");
    Make("a/_FAILED/old.pdf");
    Make("b/_Converted/old.pdf");
    ASSERT_EQ(symlink(in.c_str(), (in + "a/loop").c_str()), 0);
    ASSERT_EQ(symlink((in + "b").c_str(), (in + "c").c_str()), 0);  // a second way into b
    settings.subdir = 1;
    Start();
    EXPECT_EQ(run.Files(), (std::vector<std::string>{in + "z.pdf", in + "a/a1.pdf", in + "a/deep/a2.pdf",
                                                     in + "b/b1.pdf"}));

    // Without subfolders only the folder itself.
    settings.subdir = 0;
    Start();
    EXPECT_EQ(run.Files(), std::vector<std::string>{in + "z.pdf"});
}

TEST_F(MonitorRunTest, IntervalModePausesSecondBySecondAndStopsWithinAPause)
{
    Make("a.pdf");
    settings.runsec = 1;
    settings.m_nInterval = 5;
    settings.log = true;
    settings.logpath = root + "logs/";
    // Stop in the second pause's third second.
    sleeper.afterSleep = [&] {
        if (++pauses == 8)
            run.RequestStop();
    };
    Make("later.pdf");
    engine.onOpen = [&](const std::string& source) {
        if (source == in + "a.pdf")
            Make("next.pdf");  // arrives during the first pass
    };
    Start();

    EXPECT_EQ(sleeper.sleeps, std::vector<int>(8, 1000));
    EXPECT_EQ(engine.Opens(in + "a.pdf"), 1u);
    EXPECT_EQ(engine.Opens(in + "later.pdf"), 1u);
    EXPECT_EQ(engine.Opens(in + "next.pdf"), 1u);  // by the second pass
    EXPECT_EQ(status.texts.back(), "Current: " + in + "next.pdf");
    EXPECT_FALSE(run.AfterActionDue());

    // One log for the whole run, written when it ends.
    const std::string logFile = run.Log().LogFilePath();
    EXPECT_FALSE(IsFile(logFile));
    run.Finish();
    EXPECT_EQ(Tagged(ReadFile(logFile), "[Input]").size(), 3u);
}

TEST_F(MonitorRunTest, AnIntervalOfZeroPassesWithoutPause)
{
    int passes = 0;
    status.onShow = [&](const std::string& text) {
        if (text == CMonitorRun::StatusText(CMonitorRun::kNoFilesText) && ++passes == 3)
            run.RequestStop();
    };
    RunPasses(0, 0);
    EXPECT_EQ(passes, 3);
    EXPECT_TRUE(sleeper.sleeps.empty());
}

TEST_F(MonitorRunTest, EachSourceEndsWhereItsResultSendsIt)
{
    struct Case {
        const char* file;
        int runsec;
        int del_success;
        const char* endsAt;  // relative to in; empty: deleted
    } cases[] = {
        {"good.pdf", 1, 0, "_converted/good.pdf"},
        {"UPPER.PDF", 1, 0, "_converted/UPPER.pdf"},
        {"bad.pdf", 1, 0, "_failed/bad.pdf"},
        {"empty.pdf", 1, 0, "_failed/empty.pdf"},
        {"pagefail.pdf", 1, 0, "_failed/pagefail.pdf"},
        {"good.pdf", 1, 1, ""},
        {"pagefail.pdf", 1, 1, "_failed/pagefail.pdf"},
        {"bad.pdf", 1, 1, "_failed/bad.pdf"},
        {"good.pdf", 0, 0, "good.pdf"},
        {"good.pdf", 0, 1, ""},
        {"pagefail.pdf", 0, 1, "pagefail.pdf"},
        {"bad.pdf", 0, 1, "bad.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " runsec " + std::to_string(c.runsec) + " del " +
                     std::to_string(c.del_success));
        in = NewFolder("fate");
        settings.m_szInputFolder = in;
        settings.del_success = c.del_success;
        const std::string source = Make(c.file);
        if (c.runsec) {
            RunPasses(1);
        } else {
            settings.runsec = 0;
            Start();
        }
        EXPECT_EQ(engine.Opens(source), 1u);
        if (*c.endsAt) {
            EXPECT_TRUE(IsFile(in + c.endsAt));
        }
        if (std::string(c.file) != c.endsAt) {
            EXPECT_FALSE(IsFile(source));
        }
    }
}

TEST_F(MonitorRunTest, AStopDuringAFileKeepsTheSource)
{
    settings.del_success = 1;
    Make("good.pdf");
    engine.onPage = [&](int) { run.RequestStop(); };
    RunPasses(1);
    EXPECT_TRUE(IsFile(in + "_converted/good.pdf"));
    EXPECT_EQ(Tagged(run.Log().Text(), "[State]").back(), "Aborted");
}

TEST_F(MonitorRunTest, AStopThatEndsTheLastPageIsNoFailedSource)
{
    Make("good.pdf");
    engine.pageResults[2] = ENGINE_STOPPED;
    engine.onPage = [&](int page) {
        if (page == 2)
            run.RequestStop();
    };
    RunPasses(1);
    EXPECT_TRUE(IsFile(in + "_converted/good.pdf"));
    EXPECT_FALSE(IsFile(in + "_failed/good.pdf"));
    EXPECT_EQ(Tagged(run.Log().Text(), "[State]").back(), "Aborted");
}

TEST_F(MonitorRunTest, AnOutputPathTooLongKeepsTheSourceFromDeletion)
{
    struct Case {
        size_t folderLength;
        const char* endsAt;
    } cases[] = {
        {250, "good.pdf"},             // no room for the folder: the source stays
        {240, "_converted/good.pdf"},  // no room for a page's name: converted, not deleted
    };
    settings.del_success = 1;
    for (const Case& c : cases) {
        settings.m_szOutputFolder = "/" + std::string(c.folderLength, 'f') + "/";
        Make("good.pdf");
        RunPasses(1);
        EXPECT_TRUE(IsFile(in + c.endsAt)) << c.folderLength;
    }
}

TEST_F(MonitorRunTest, AMoveNeverReplacesAFileAlreadyAside)
{
    Make("_converted/a.pdf", "first");
    Make("_converted/a(NEW001).pdf", "second");
    Make("a.PDF", "third");
    RunPasses(1);
    EXPECT_EQ(ReadFile(in + "_converted/a.pdf"), "first");
    EXPECT_EQ(ReadFile(in + "_converted/a(NEW001).pdf"), "second");
    EXPECT_EQ(ReadFile(in + "_converted/a(NEW002).pdf"), "third");
    EXPECT_FALSE(IsFile(in + "a.PDF"));
}

TEST_F(MonitorRunTest, SubfoldersGetTheirOwnProcessedFoldersAndOutputFolders)
{
    Make("a/b.pdf");
    settings.subdir = 1;
    settings.keepsub = 1;
    RunPasses(1);
    for (const char* folder : {"_converted", "_failed", "a/_converted", "a/_failed"})
        EXPECT_TRUE(IsDir(in + folder)) << folder;
    EXPECT_TRUE(IsFile(in + "a/_converted/b.pdf"));
    EXPECT_TRUE(IsDir(out + "a"));
    EXPECT_EQ(engine.Calls("Option 1 ").front(), "Option 1 " + out + "a/");

    engine.calls.clear();
    Make("a/c.pdf");
    settings.keepsub = 0;
    settings.doto = 1;
    RunPasses(1);
    EXPECT_EQ(engine.Calls("Option 1 "), std::vector<std::string>{"Option 1 " + out + "c/"});
}

TEST_F(MonitorRunTest, AFileStillBeingWrittenWaitsForTheNextPass)
{
    // Changed between the scan and its turn: b grows while a converts.
    Make("a.pdf");
    const std::string b = Make("b.pdf", "partial");
    engine.onOpen = [&](const std::string& source) {
        if (source == in + "a.pdf")
            WriteFile(b, "partial and more");
    };
    std::vector<size_t> opensOfB;
    settings.runsec = 1;
    settings.m_nInterval = 1;
    sleeper.afterSleep = [&] {
        opensOfB.push_back(engine.Opens(b));
        if (++pauses == 2)
            run.RequestStop();
    };
    Start();
    EXPECT_EQ(opensOfB, (std::vector<size_t>{0, 1}));
    EXPECT_TRUE(IsFile(in + "_converted/b.pdf"));

    // Written in the last two seconds: left until it has settled.
    engine.onOpen = nullptr;
    const std::string c = Make("c.pdf");
    struct stat info {};
    ASSERT_EQ(stat(c.c_str(), &info), 0);
    clock.now = info.st_mtim.tv_sec + 1;
    pauses = 0;
    std::vector<size_t> opensOfC;
    sleeper.afterSleep = [&] {
        opensOfC.push_back(engine.Opens(c));
        clock.now += 1;
        if (++pauses == 3)
            run.RequestStop();
    };
    run.Prepare(settings, TiffRecord());
    run.RunMonitor();
    EXPECT_EQ(opensOfC, (std::vector<size_t>{0, 0, 1}));

    // A single pass has no next pass: it takes the file as it is.
    const std::string d = Make("d.pdf");
    ASSERT_EQ(stat(d.c_str(), &info), 0);
    clock.now = info.st_mtim.tv_sec;
    settings.runsec = 0;
    Start();
    EXPECT_EQ(engine.Opens(d), 1u);
}

TEST_F(MonitorRunTest, TheRunUsesTheEffectiveTypeAndTheStatusLineIsCut)
{
    ConversionOptions record = TiffRecord();
    record.type = 2;
    Make("a.pdf");
    run.Prepare(settings, record);
    EXPECT_EQ(run.Options().type, kTypeIndexTif);
    run.RunMonitor();
    EXPECT_EQ(engine.Calls("Option 5 "), std::vector<std::string>{"Option 5 6"});

    const std::string longText = std::string(300, 'x');
    EXPECT_EQ(CMonitorRun::StatusText(longText), "Current: " + std::string(255 - 9, 'x'));
    // Never inside a character: 'é' is two bytes.
    const std::string accented = std::string(245, 'x') + "\xc3\xa9";
    EXPECT_EQ(CMonitorRun::StatusText(accented).size(), 254u);
    EXPECT_EQ(CMonitorRun::StatusText(""), "");
}

}  // namespace
