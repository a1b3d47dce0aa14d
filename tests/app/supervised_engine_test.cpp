// The supervised engine: the flat functions in a helper process that is
// replaced when a page hangs the renderer or kills it.
#include "app/core/supervised_engine.h"
#include "tests/app/job_test_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <gtest/gtest.h>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace jobtest;
using Clock = std::chrono::steady_clock;

const std::string kHelper = std::string(TESS_BINARY_DIR) + "/bin/tessaline-engine";
const std::string kStandIn = std::string(TESS_BINARY_DIR) + "/bin/tess_engine_stand_in";

// Uses one limit for opening and for a page, in milliseconds, with half a second of grace after a
// stop. Tests that expect a hang pass a small limit; those that must not run into it pass 60000.
CSupervisedEngine::Limits ShortLimits(int ms = 2000)
{
    CSupervisedEngine::Limits limits;
    limits.pageMs = limits.openMs = ms;
    limits.stopGraceMs = 500;
    return limits;
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class SupervisedEngineTest : public ::testing::Test {
protected:
    std::string folder = NewFolder("supervised");

    // A copy of a fixture under the given name in the test's folder.
    std::string Source(const std::string& fixture, const std::string& name)
    {
        const std::string path = folder + name;
        WriteFile(path, ReadFile(std::string(TESS_FIXTURE_DIR) + "/" + fixture));
        return path;
    }

    // Opens path, converts its first page to PNG in the test's folder and closes it.
    static int ConvertFirstPage(IEngine& engine, const std::string& path)
    {
        const int handle = engine.Open(path.c_str(), nullptr, nullptr);
        // Valid handles start at 1. Anything lower is an error code, which is handed to the caller
        // as the result.
        if (handle < 1)
            return handle;
        engine.SetOption(handle, PCOPT_FORMAT, nullptr, PCFMT_PNG);
        engine.SetOption(handle, PCOPT_DPI_X, nullptr, 72);
        engine.SetOption(handle, PCOPT_DPI_Y, nullptr, 72);
        // The result is kept while the handle is closed, so a failed page frees its session too.
        const int result = engine.ConvertPage(handle, 1);
        engine.Close(handle);
        return result;
    }
};

TEST_F(SupervisedEngineTest, WritesTheSameFilesAsTheEngineInProcess)
{
    const std::string source = Source("five.pdf", "doc.pdf");
    // A limit of a minute keeps a slow machine from turning this comparison into a timeout.
    CSupervisedEngine supervised(kHelper, ShortLimits(60000));
    const int handle = supervised.Open(source.c_str(), nullptr, nullptr);
    ASSERT_GE(handle, 1);
    EXPECT_EQ(supervised.PageCount(handle), 5);
    EXPECT_EQ(supervised.SetOption(handle, PCOPT_OUTPUT_FOLDER, (folder + "helper").c_str(), 0), PC_OK);
    EXPECT_EQ(supervised.SetOption(handle, PCOPT_FORMAT, nullptr, PCFMT_PNG), PC_OK);
    EXPECT_EQ(supervised.SetOption(handle, PCOPT_DPI_X, nullptr, 72), PC_OK);
    // The cancel query is refused through the helper, while the options around it are accepted.
    EXPECT_EQ(supervised.SetOption(handle, PCOPT_CANCEL_QUERY, nullptr, 1), PCERR_BAD_OPTION);
    EXPECT_EQ(supervised.SetColourShift(handle, 10, 20, 30), PC_OK);
    EXPECT_EQ(supervised.ConvertPageTo(handle, 2, "second"), PC_OK);
    // The document has five pages, so page 9 is out of range; the error leaves the session open,
    // and Close still succeeds.
    EXPECT_EQ(supervised.ConvertPage(handle, 9), PCERR_BAD_PAGE);
    EXPECT_EQ(supervised.Close(handle), PC_OK);
    // A handle is gone after its first Close, and every later use of it is reported as a bad
    // handle.
    EXPECT_EQ(supervised.Close(handle), PCERR_BAD_HANDLE);
    EXPECT_EQ(supervised.ConvertPage(handle, 1), PCERR_BAD_HANDLE);
    EXPECT_EQ(supervised.Open((folder + "missing.pdf").c_str(), nullptr, nullptr), PCERR_FILE_NOT_FOUND);

    // Repeats the same settings without a helper. Apart from the output folder they must stay
    // equal to those above, or the byte comparison at the end loses its meaning.
    CFlatEngine direct;
    const int local = direct.Open(source.c_str(), nullptr, nullptr);
    ASSERT_GE(local, 1);
    direct.SetOption(local, PCOPT_OUTPUT_FOLDER, (folder + "direct").c_str(), 0);
    direct.SetOption(local, PCOPT_FORMAT, nullptr, PCFMT_PNG);
    direct.SetOption(local, PCOPT_DPI_X, nullptr, 72);
    direct.SetColourShift(local, 10, 20, 30);
    ASSERT_EQ(direct.ConvertPageTo(local, 2, "second"), PC_OK);
    direct.Close(local);

    const std::string written = ReadFile(folder + "helper/second.png");
    // Checked first because two empty results would compare equal as well.
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, ReadFile(folder + "direct/second.png"));
}

// The helper renders ahead on worker threads of its own when the thread count allows it, and
// writes the same bytes as with read-ahead off.
TEST_F(SupervisedEngineTest, TheHelperRendersAheadAndWritesTheSameFiles)
{
    const std::string source = Source("six.pdf", "doc.pdf");
    const char* old = std::getenv("TESSALINE_THREADS");
    // The text is copied because setenv may invalidate the pointer from getenv. The pointer itself
    // is still used later, to tell an unset variable from an empty one.
    const std::string kept = old ? old : "";
    std::map<std::string, std::string> written[2];
    int helperThreads[2] = {0, 0};
    const int counts[2] = {1, 4};
    for (int run = 0; run < 2; ++run) {
        // Must come before the engine is created, because the helper takes its environment from
        // this process when it starts.
        setenv("TESSALINE_THREADS", std::to_string(counts[run]).c_str(), 1);
        CSupervisedEngine engine(kHelper, ShortLimits(60000));
        const int handle = engine.Open(source.c_str(), nullptr, nullptr);
        ASSERT_GE(handle, 1);
        const std::string out = folder + "threads" + std::to_string(counts[run]);
        engine.SetOption(handle, PCOPT_OUTPUT_FOLDER, out.c_str(), 0);
        engine.SetOption(handle, PCOPT_FORMAT, nullptr, PCFMT_TIF);
        engine.SetOption(handle, PCOPT_BIT_DEPTH, nullptr, 1);
        engine.SetOption(handle, PCOPT_COMPRESSION, nullptr, 4);
        for (int page = 1; page <= 6; ++page) {
            ASSERT_EQ(engine.ConvertPage(handle, page), PC_OK) << counts[run] << " threads, page " << page;
            // The threads are counted after the first page, while the helper is alive and five
            // more pages could be rendered ahead.
            if (page == 1) {
                std::ifstream status("/proc/" + std::to_string(engine.HelperPid()) + "/status");
                std::string line;
                while (std::getline(status, line))
                    if (line.rfind("Threads:", 0) == 0)
                        helperThreads[run] = std::stoi(line.substr(8));
            }
        }
        EXPECT_EQ(engine.Close(handle), PC_OK);
        for (int page = 1; page <= 6; ++page) {
            char name[32];
            // The slash is part of the key, so out + name gives a full path such as the one ending
            // in /doc00001.tif.
            std::snprintf(name, sizeof name, "/doc%05d.tif", page);
            written[run][name] = ReadFile(out + name);
            EXPECT_FALSE(written[run][name].empty()) << name;
        }
    }
    if (old)
        setenv("TESSALINE_THREADS", kept.c_str(), 1);
    else
        unsetenv("TESSALINE_THREADS");
    // With a thread count of 1 the helper has just its main thread, and with 4 it must have more.
    // Without this check, equal files could also mean that nothing was rendered ahead.
    EXPECT_EQ(helperThreads[0], 1);
    EXPECT_GT(helperThreads[1], 1);
    EXPECT_TRUE(written[0] == written[1]);
}

// Each misbehaviour costs its file, within the limit, and the same engine
// converts the next file with a fresh helper.
TEST_F(SupervisedEngineTest, AHangingOrDyingHelperIsReplaced)
{
    // The stall case already hangs in Open; the other three open normally and fail on the page.
    const struct {
        const char* name;
        int expected;
    } kCases[] = {
        {"sleep.pdf", ENGINE_RENDERER_HUNG},
        {"stall.pdf", ENGINE_RENDERER_HUNG},
        {"crash.pdf", ENGINE_RENDERER_CRASHED},
        {"exit.pdf", ENGINE_RENDERER_CRASHED},
    };
    // One engine serves all the cases, so each also starts from the state that the case before it
    // left behind.
    CSupervisedEngine engine(kStandIn, ShortLimits(1500));
    const std::string good = Source("text.pdf", "good.pdf");
    for (const auto& c : kCases) {
        const std::string bad = Source("text.pdf", c.name);
        const Clock::time_point start = Clock::now();
        const int handle = engine.Open(bad.c_str(), nullptr, nullptr);
        // Read before the page is converted, since the engine sets it back to 0 when it loses the
        // helper. After the stalled Open it may already be 0, hence the later check for a positive
        // number.
        const pid_t first = engine.HelperPid();
        if (c.expected == ENGINE_RENDERER_HUNG && std::string(c.name) == "stall.pdf") {
            EXPECT_EQ(handle, ENGINE_RENDERER_HUNG) << c.name;
        } else {
            ASSERT_GE(handle, 1) << c.name;
            EXPECT_EQ(engine.ConvertPage(handle, 1), c.expected) << c.name;
            // The session went with its helper: later calls answer at once.
            EXPECT_EQ(engine.ConvertPage(handle, 1), c.expected) << c.name;
            EXPECT_EQ(engine.PageCount(handle), c.expected) << c.name;
            // Closing a session that was lost with its helper succeeds, so callers can clean up
            // the same way as after a normal page.
            EXPECT_EQ(engine.Close(handle), PC_OK) << c.name;
        }
        EXPECT_LT(SecondsSince(start), 10.0) << c.name;
        EXPECT_EQ(engine.HelperPid(), 0) << c.name;
        if (first > 0) {
            // Signal 0 just asks whether the process exists. A zombie would still count as
            // existing, so the failure shows that the helper was reaped as well as killed.
            EXPECT_NE(kill(first, 0), 0) << c.name << ": the old helper is gone";
        }

        EXPECT_EQ(ConvertFirstPage(engine, good), PC_OK) << "after " << c.name;
        EXPECT_TRUE(IsFile(folder + "good00001.png")) << "after " << c.name;
        // Removed so that the next case cannot pass on the file written by this one.
        std::remove((folder + "good00001.png").c_str());
    }
}

// The helper killed between two calls: the next request meets a closed
// socket, which costs the session but neither raises SIGPIPE nor leaves the
// dead helper unreaped.
TEST_F(SupervisedEngineTest, AHelperKilledBetweenCallsCostsOnlyItsSession)
{
    // With the default action a SIGPIPE would end the whole test program, so getting past the next
    // request shows that none was raised.
    signal(SIGPIPE, SIG_DFL);
    CSupervisedEngine engine(kHelper, ShortLimits(5000));
    const std::string good = Source("text.pdf", "good.pdf");
    const int handle = engine.Open(good.c_str(), nullptr, nullptr);
    ASSERT_GE(handle, 1);
    const pid_t helper = engine.HelperPid();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(kill(helper, SIGKILL), 0);
    // Dead, with its end of the socket closed, once it is a zombie.
    const auto zombie = [helper] {
        char buffer[1024];
        const int fd = open(("/proc/" + std::to_string(helper) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t size = fd < 0 ? -1 : read(fd, buffer, sizeof buffer - 1);
        if (fd >= 0)
            close(fd);
        const std::string text(buffer, size > 0 ? static_cast<size_t>(size) : 0);
        const size_t end = text.rfind(')');
        return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'Z';
    };
    // Waits up to about five seconds. The helper stays a zombie until its parent, this process,
    // reaps it, which the engine does during the next call.
    for (int i = 0; i < 500 && !zombie(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(zombie());

    // The first request after the death is the one that finds it, even though it merely sets an
    // option.
    EXPECT_EQ(engine.SetOption(handle, PCOPT_FORMAT, nullptr, PCFMT_PNG), ENGINE_RENDERER_CRASHED);
    EXPECT_NE(kill(helper, 0), 0) << "the dead helper was not reaped";
    // The lost session keeps answering with the same error until it is closed; the conversion at
    // the end then gets a new helper.
    EXPECT_EQ(engine.PageCount(handle), ENGINE_RENDERER_CRASHED);
    EXPECT_EQ(engine.Close(handle), PC_OK);
    EXPECT_EQ(ConvertFirstPage(engine, good), PC_OK);
}

TEST_F(SupervisedEngineTest, APageThatNeverEndsInTheRealRendererTimesOut)
{
    const std::string hang = Source("hang.pdf", "hang.pdf");
    CSupervisedEngine engine(kHelper, ShortLimits(2000));
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(ConvertFirstPage(engine, hang), ENGINE_RENDERER_HUNG);
    EXPECT_LT(SecondsSince(start), 10.0);
    // A page that was cut off must not leave a partial output file behind.
    EXPECT_FALSE(IsFile(folder + "hang00001.png"));
    // The same engine goes on with a new helper after the timeout.
    EXPECT_EQ(ConvertFirstPage(engine, Source("text.pdf", "next.pdf")), PC_OK);
}

TEST_F(SupervisedEngineTest, AStopRequestEndsAPageThatDoesNotAnswer)
{
    const std::string bad = Source("text.pdf", "sleep.pdf");
    // The page limit of 60 seconds lies far beyond the 10 seconds allowed below, so it must be the
    // stop flag that ends the page.
    CSupervisedEngine engine(kStandIn, ShortLimits(60000));
    std::atomic<bool> stop{false};
    engine.SetStopFlag(&stop);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(ConvertFirstPage(engine, bad), ENGINE_STOPPED);
    stopper.join();
    EXPECT_LT(SecondsSince(start), 10.0);
    // The flag is cleared by the test, after the thread that sets it has been joined; left set, it
    // would stop the next conversion too.
    stop = false;
    EXPECT_EQ(ConvertFirstPage(engine, Source("text.pdf", "good.pdf")), PC_OK);
}

// A stop during a slow page reaches the renderer in the helper, read-ahead
// off and on: the page is abandoned, the helper lives on, and the multi-page
// file keeps the pages written before it.
TEST_F(SupervisedEngineTest, AStopDuringASlowPageKeepsTheEarlierPagesOfAMultipageFile)
{
    // Records the status texts and asks for the stop from a thread of its own, so the job's report
    // returns at once and page 3 can begin.
    struct StopOnPage3 : IJobStateSink {
        CConversionJob* job = nullptr;
        std::mutex mutex;
        std::vector<std::string> texts;
        std::thread stopper;
        void SetStatusText(int value, const std::string& text) override
        {
            const std::lock_guard<std::mutex> lock(mutex);
            texts.push_back(text);
            // Page 2 of 3 done: stop while page 3 renders.
            if (value == 66 && !stopper.joinable()) {
                stopper = std::thread([this] {
                    // The pause lets page 3 get under way, so the stop lands during rendering and
                    // not between two pages.
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    job->RequestStop();
                });
            }
        }
    };
    const char* old = std::getenv("TESSALINE_THREADS");
    const std::string kept = old ? old : "";
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        setenv("TESSALINE_THREADS", threads, 1);
        // Created anew in each round, after the variable is set, so that its helper starts with
        // this round's thread count.
        CSupervisedEngine engine(kHelper, ShortLimits(60000));
        FixedClock clock;
        StopOnPage3 sink;
        CConversionJob job(JobDriver::FileList, engine, clock);
        sink.job = &job;
        job.SetStateSink(&sink);
        job.SetOutputTypeCode(5);
        ConversionOptions record = TiffRecord();
        record.xdpi = record.ydpi = 36;
        // Puts all pages into a single file, which is what makes the count of kept pages
        // meaningful.
        record.multpage = 1;

        // A name for each round keeps the second from finding the output of the first.
        const std::string name = std::string("doc") + threads;
        const Clock::time_point start = Clock::now();
        const JobResult result = job.Run(Source("slow3.pdf", name + ".pdf"), record);
        const double seconds = SecondsSince(start);
        // Joining a thread that was never started throws, so a stop that was never triggered has
        // to end the test here.
        ASSERT_TRUE(sink.stopper.joinable()) << "page 2 was never reported";
        sink.stopper.join();
        EXPECT_EQ(result.state, JOB_ABORTED);
        ASSERT_FALSE(sink.texts.empty());
        EXPECT_EQ(sink.texts.back(), "Aborted");
        // Pages 1 and 2 were finished before the stop; page 3 was abandoned and must not appear in
        // the file.
        EXPECT_EQ(TiffPages(folder + name + ".tif"), 2) << "tiffinfo must be installed";
        // Well under the page limit of 60 seconds, so a timeout cannot have ended the page.
        EXPECT_LT(seconds, 30.0);
        // The helper answered the stop itself and was not replaced.
        const pid_t helper = engine.HelperPid();
        EXPECT_GT(helper, 0);
        // The stop request outlasts the run and has to be withdrawn before the engine is used
        // again.
        job.ClearStop();
        EXPECT_EQ(ConvertFirstPage(engine, Source("text.pdf", name + "next.pdf")), PC_OK);
        // The same process id after another conversion proves that the helper survived the stop.
        EXPECT_EQ(engine.HelperPid(), helper);
    }
    if (old)
        setenv("TESSALINE_THREADS", kept.c_str(), 1);
    else
        unsetenv("TESSALINE_THREADS");
}

TEST_F(SupervisedEngineTest, AMissingHelperFailsEveryOpen)
{
    // Creating the engine does not fail when its program is missing; the error appears with Open.
    CSupervisedEngine engine(folder + "no-such-helper", ShortLimits());
    EXPECT_EQ(engine.Open(Source("text.pdf", "doc.pdf").c_str(), nullptr, nullptr), ENGINE_UNAVAILABLE);
    EXPECT_EQ(engine.HelperPid(), 0);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Left out of builds with the address or thread sanitizer, because both reserve huge ranges of
// address space that such a limit would not allow.
TEST_F(SupervisedEngineTest, TheHelperRunsWithAnAddressSpaceLimit)
{
    CSupervisedEngine engine(kHelper, ShortLimits());
    const int handle = engine.Open(Source("text.pdf", "doc.pdf").c_str(), nullptr, nullptr);
    ASSERT_GE(handle, 1);
    std::ifstream limits("/proc/" + std::to_string(engine.HelperPid()) + "/limits");
    std::string line;
    bool found = false;
    while (std::getline(limits, line)) {
        if (line.rfind("Max address space", 0) == 0) {
            found = true;
            // sizeof counts the terminator, so one is taken off to skip just the label. The first
            // field after it is the soft limit, which is the one in force.
            std::istringstream fields(line.substr(sizeof "Max address space" - 1));
            std::string soft;
            fields >> soft;
            EXPECT_NE(soft, "unlimited") << line;
        }
    }
    // Without this the test would also pass if the file could not be read or had no such line.
    EXPECT_TRUE(found);
    engine.Close(handle);
}
#endif

// The job over a file whose page hangs and a good file: the first "Failed"
// with a log line naming the page, the second converted.
TEST_F(SupervisedEngineTest, TheJobGoesOnWithTheNextFile)
{
    CSupervisedEngine engine(kStandIn, ShortLimits(1500));
    FixedClock clock;
    RecordingSink sink;
    CConversionJob job(JobDriver::FileList, engine, clock);
    job.SetStateSink(&sink);
    job.SetOutputTypeCode(5);
    ConversionOptions record = TiffRecord();
    record.xdpi = record.ydpi = 36;

    // Both bad files run through the same job and engine as the good one after them, first a hang,
    // then a crash.
    for (const char* name : {"sleep.pdf", "crash.pdf"}) {
        // Cleared for each file, so that the last text belongs to this run and not to the one
        // before.
        sink.texts.clear();
        const JobResult bad = job.Run(Source("text3.pdf", name), record);
        EXPECT_EQ(bad.state, JOB_FAILED) << name;
        ASSERT_FALSE(sink.texts.empty()) << name;
        EXPECT_EQ(sink.texts.back(), "Failed") << name;
    }
    const JobResult good = job.Run(Source("text3.pdf", "good.pdf"), record);
    EXPECT_EQ(good.state, JOB_COMPLETED);
    // The file for page 3 shows that the good document was converted to its end.
    EXPECT_TRUE(IsFile(folder + "good0003.tif"));

    // The log is read after all three runs and still has to hold the lines from the two failed
    // ones.
    const std::vector<std::string> states = Tagged(job.Log().Text(), "[State]");
    const auto has = [&](const std::string& line) {
        return std::find(states.begin(), states.end(), line) != states.end();
    };
    EXPECT_TRUE(has("Page 1 could not be converted: the renderer stopped responding"));
    EXPECT_TRUE(has("Page 1 could not be converted: the renderer crashed"));
}

}  // namespace

namespace {

// The TMPDIR in a running process's environment, or empty.
std::string TmpdirOf(pid_t pid)
{
    // This file holds the environment the process was started with, as NAME=value entries that
    // each end in a null character.
    const std::string environment = ReadFile("/proc/" + std::to_string(pid) + "/environ");
    size_t at = 0;
    while (at < environment.size()) {
        const size_t end = environment.find('\0', at);
        const std::string entry = environment.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // The match has to be at the start of the entry, so a longer name that ends in TMPDIR=
        // does not count. The prefix is 7 characters long, and the rest is the value.
        if (entry.rfind("TMPDIR=", 0) == 0)
            return entry.substr(7);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return {};
}

}  // namespace

// Whatever a helper leaves in its temporary folder (the conversion library's
// intermediate files when it is killed mid-page) goes when it is reaped, on
// a gentle end as on a kill.
TEST_F(SupervisedEngineTest, EachHelperHasATemporaryFolderThatGoesWithIt)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed for a hung page" : "ended gently");
        // Declared outside the inner block because the folder is checked again after the engine
        // has been destroyed.
        std::string temp;
        {
            // In the gentle case it is the end of this object's block that ends the helper; in the
            // other case the timeout kills it earlier.
            CSupervisedEngine engine(kStandIn, ShortLimits(1000));
            const std::string source = Source("text.pdf", killed ? "sleep.pdf" : "good.pdf");
            const int handle = engine.Open(source.c_str(), nullptr, nullptr);
            ASSERT_GE(handle, 1);
            temp = engine.HelperTempFolder();
            ASSERT_FALSE(temp.empty());
            // The folder takes effect through TMPDIR, so the helper's environment must name the
            // same one that the engine reports.
            EXPECT_EQ(TmpdirOf(engine.HelperPid()), temp);
            struct stat info {};
            ASSERT_EQ(stat(temp.c_str(), &info), 0);
            // Owner access alone: other users can neither list the folder nor put files into it.
            EXPECT_EQ(info.st_mode & 0777, 0700u);
            // A file inside makes sure that removal copes with a folder that is not empty, which a
            // bare rmdir would refuse.
            WriteFile(temp + "/left-behind.tif");
            if (killed) {
                EXPECT_EQ(engine.ConvertPage(handle, 1), ENGINE_RENDERER_HUNG);
                EXPECT_EQ(engine.HelperPid(), 0);
                // After a kill the folder goes while the engine still exists, without waiting for
                // its destructor.
                EXPECT_NE(access(temp.c_str(), F_OK), 0) << "removed once the killed helper is reaped";
            }
        }
        EXPECT_NE(access(temp.c_str(), F_OK), 0);
    }
}
