// The monitor over the supervised engine: a PDF that hangs the renderer and
// one that crashes it cost their own files only.
#include "app/core/app_state.h"
#include "app/core/monitor_run.h"
#include "app/core/supervised_engine.h"
#include "tests/app/job_test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace jobtest;

struct CountingSleeper : ISleeper {
    std::function<void()> afterSleep;
    void Sleep(int) override
    {
        if (afterSleep)
            afterSleep();
    }
};

TEST(SupervisedMonitor, BadFilesGoToFailedAndTheGoodOnesAreConverted)
{
    CSupervisedEngine::Limits limits;
    limits.pageMs = limits.openMs = 1500;
    // The stand-in crashes on "crash"; hang.pdf hangs the real renderer.
    CSupervisedEngine engine(std::string(TESS_BINARY_DIR) + "/bin/tess_engine_stand_in", limits);
    FixedClock clock;
    CountingSleeper sleeper;
    CMonitorRun run(engine, clock, sleeper);

    const std::string root = NewFolder("monitor-supervised");
    const std::string in = root + "in/", out = root + "out/";
    mkdir(in.c_str(), 0700);
    mkdir(out.c_str(), 0700);
    const std::string fixtures = std::string(TESS_FIXTURE_DIR) + "/";
    WriteFile(in + "a-good.pdf", ReadFile(fixtures + "text.pdf"));
    WriteFile(in + "b-hang.pdf", ReadFile(fixtures + "hang.pdf"));
    WriteFile(in + "c-crash.pdf", ReadFile(fixtures + "text.pdf"));
    WriteFile(in + "d-good.pdf", ReadFile(fixtures + "two.pdf"));

    MonitorSettings settings;
    settings.m_szInputFolder = in;
    settings.m_szOutputFolder = out;
    settings.runsec = 1;
    settings.m_nInterval = 1;
    settings.outputTypeCode = kOutputTypeTif;
    // A file dropped in during the first pause is converted in the second
    // pass: the monitor still runs after the bad files.
    int pauses = 0;
    sleeper.afterSleep = [&] {
        if (++pauses == 1)
            WriteFile(in + "e-later.pdf", ReadFile(fixtures + "text.pdf"));
        else
            run.RequestStop();
    };
    ConversionOptions record = TiffRecord();
    record.xdpi = record.ydpi = 36;
    run.Prepare(settings, record);
    run.RunMonitor();

    for (const char* page : {"a-good0001.tif", "d-good0001.tif", "d-good0002.tif", "e-later0001.tif"})
        EXPECT_TRUE(IsFile(out + page)) << page;
    for (const char* source : {"a-good.pdf", "d-good.pdf", "e-later.pdf"})
        EXPECT_TRUE(IsFile(in + "_converted/" + source)) << source;
    for (const char* source : {"b-hang.pdf", "c-crash.pdf"})
        EXPECT_TRUE(IsFile(in + "_failed/" + source)) << source;
    EXPECT_FALSE(IsFile(out + "b-hang0001.tif"));
    EXPECT_FALSE(IsFile(out + "c-crash0001.tif"));
    EXPECT_EQ(pauses, 2);
}

}  // namespace
