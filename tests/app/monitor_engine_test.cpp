// The monitor run through the real engine on the fixture PDFs, and the soak:
// copies written into the watched folder while the monitor runs.
#include "app/core/app_state.h"
#include "app/core/engine_factory.h"
#include "app/core/monitor_run.h"
#include "tests/app/job_test_support.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <strings.h>
#include <thread>

namespace {

using namespace jobtest;

std::string Fixture(const std::string& name) { return ReadFile(std::string(TESS_FIXTURE_DIR) + "/" + name); }

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (IsFile(folder + entry->d_name))
                names.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

size_t CountPdfs(const std::string& folder)
{
    size_t count = 0;
    for (const std::string& name : Names(folder))
        count += name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".pdf") == 0;
    return count;
}

// A pause of a tenth of what is asked: the soak need not wait whole seconds.
struct QuickSleeper : ISleeper {
    void Sleep(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds / 10)); }
};

// Stops the run at its first pause: one pass in interval mode.
struct StopAtPause : ISleeper {
    CMonitorRun* run = nullptr;
    void Sleep(int) override { run->RequestStop(); }
};

class MonitorEngineTest : public ::testing::Test {
protected:
    std::unique_ptr<IEngine> engine = CreateConversionEngine();
    std::string root = NewFolder("monitor-e2e");
    std::string in = root + "in/";
    std::string out = root + "out/";
    MonitorSettings settings;
    ConversionOptions record = TiffRecord();

    void SetUp() override
    {
        CPathHelper().CreateFolders(in);
        CPathHelper().CreateFolders(out);
        settings.m_szInputFolder = in;
        settings.m_szOutputFolder = out;
        settings.outputTypeCode = kOutputTypeTif;
        record.xdpi = record.ydpi = 36;
        record.compression = 1;
    }
};

TEST_F(MonitorEngineTest, OnePassFilesEachSourceWhereItBelongs)
{
    WriteFile(in + "plain.pdf", Fixture("text3.pdf"));
    WriteFile(in + "damaged.pdf", Fixture("damaged.pdf"));
    WriteFile(in + "locked.PDF", Fixture("enc-user-rc4.pdf"));  // its password is not set
    WriteFile(in + "doc.pdf", Fixture("five.pdf"));
    WriteFile(out + "doc.tif", "mine");
    record.multpage = 1;

    FixedClock clock;
    StopAtPause sleeper;
    CMonitorRun run(*engine, clock, sleeper);
    sleeper.run = &run;
    settings.runsec = 1;
    run.Prepare(settings, record);
    run.RunMonitor();

    EXPECT_EQ(Names(in), std::vector<std::string>{});
    EXPECT_EQ(Names(in + "_converted/"), (std::vector<std::string>{"doc.pdf", "plain.pdf"}));
    EXPECT_EQ(Names(in + "_failed/"), (std::vector<std::string>{"damaged.pdf", "locked.pdf"}));
    EXPECT_EQ(ReadFile(out + "doc.tif"), "mine");
    EXPECT_EQ(TiffPages(out + "doc(NEW001).tif"), 5) << "tiffinfo must be installed";
    EXPECT_EQ(TiffPages(out + "plain.tif"), 3);
}

TEST_F(MonitorEngineTest, ASinglePassDeletesWhatItConvertedWhole)
{
    WriteFile(in + "plain.pdf", Fixture("text3.pdf"));
    WriteFile(in + "damaged.pdf", Fixture("damaged.pdf"));
    settings.del_success = 1;
    settings.subdir = 1;
    FixedClock clock;
    CThreadSleeper sleeper;
    CMonitorRun run(*engine, clock, sleeper);
    run.Prepare(settings, record);
    run.RunMonitor();
    EXPECT_EQ(Names(in), std::vector<std::string>{"damaged.pdf"});
    for (const char* page : {"plain0001.tif", "plain0002.tif", "plain0003.tif"})
        EXPECT_EQ(TiffPages(out + page), 1) << page;
}

// Copies of a fixture, each with its number after the end of the PDF, are
// written into the watched folder while the monitor runs at an interval:
// some slowly, in pieces, and some under names that differ only in the
// case of ".pdf", so that they meet under one name once moved. Every copy
// must be converted once and kept aside, none lost or replaced.
TEST(MonitorSoak, EveryCopyIsConvertedOnceAndKept)
{
    const char* env = std::getenv("TESS_SOAK_COUNT");
    const int count = env && std::atoi(env) > 0 ? std::atoi(env) : 40;
    static const char* const kCases[] = {".pdf", ".PDF", ".Pdf", ".pDF", ".pdF", ".PdF", ".pDf", ".PDf"};
    const std::string pdf = Fixture("text.pdf");
    ASSERT_FALSE(pdf.empty());

    const std::string root = NewFolder("soak");
    const std::string in = root + "in/";
    const std::string out = root + "out/";
    CPathHelper().CreateFolders(in);
    CPathHelper().CreateFolders(out);
    MonitorSettings settings;
    settings.m_szInputFolder = in;
    settings.m_szOutputFolder = out;
    settings.outputTypeCode = kOutputTypeTif;
    settings.runsec = 1;
    settings.m_nInterval = 1;
    ConversionOptions record = TiffRecord();
    record.xdpi = record.ydpi = 36;
    record.compression = 1;

    std::unique_ptr<IEngine> engine = CreateConversionEngine();
    CSystemClock clock;
    QuickSleeper sleeper;
    CMonitorRun run(*engine, clock, sleeper);
    run.Prepare(settings, record);
    std::thread monitor([&] { run.RunMonitor(); });

    const auto started = std::chrono::steady_clock::now();
    int slow = 0;
    int colliding = 0;
    for (int i = 0; i < count; ++i) {
        const std::string content = pdf + "\n%soak " + std::to_string(i) + "\n";
        std::string path;
        if (i % 10 == 0) {
            path = in + "same" + std::to_string(i / 80) + kCases[(i / 10) % 8];
            ++colliding;
        } else {
            path = in + "copy" + std::to_string(i) + ".pdf";
        }
        if (i % 10 == 3 || i % 10 == 7) {
            ++slow;
            std::ofstream file(path, std::ios::binary);
            const size_t piece = content.size() / 4 + 1;
            for (size_t at = 0; at < content.size(); at += piece) {
                file.write(content.data() + at, std::min(piece, content.size() - at));
                file.flush();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        } else {
            WriteFile(path, content);
        }
    }
    // Every copy settles two seconds after its last write; allow for the conversions.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30 + count / 5);
    while (CountPdfs(in) > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.RequestStop();
    monitor.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::map<int, int> seen;
    const std::vector<std::string> kept = Names(in + "_converted/");
    for (const std::string& name : kept) {
        const std::string text = ReadFile(in + "_converted/" + name);
        const size_t at = text.rfind("%soak ");
        if (at != std::string::npos)
            ++seen[std::atoi(text.c_str() + at + 6)];
    }
    int once = 0;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(seen[i], 1) << "copy " << i;
        once += seen[i] == 1;
    }
    const size_t failed = Names(in + "_failed/").size();
    const size_t left = CountPdfs(in);
    const size_t outputs = Names(out).size();
    std::cout << "soak: written " << count << " (" << slow << " slowly, " << colliding
              << " under colliding names), kept once " << once << ", failed " << failed << ", left " << left
              << ", outputs " << outputs << ", " << seconds << " s\n";
    EXPECT_EQ(kept.size(), static_cast<size_t>(count));
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(outputs, static_cast<size_t>(count));
    const std::string first = out + "copy10001.tif";
    EXPECT_EQ(TiffPages(first), 1) << first;
}

}  // namespace
