// The job with the real engine on the fixture PDFs.
#include "tests/app/job_test_support.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

using namespace jobtest;

// The real engine, with a count of the opens and a hook after each page.
struct SpyEngine : CFlatEngine {
    // Counts attempts, so an Open that is refused is included. A test that runs several jobs sets
    // it back to 0 itself.
    int opens = 0;
    int closes = 0;
    std::function<void(int page)> afterPage;

    int Open(const char* path, const char* owner, const char* user) override
    {
        ++opens;
        return CFlatEngine::Open(path, owner, user);
    }
    // The real conversion is an argument of After, so it has finished before the hook runs and the
    // page's file is already written.
    int ConvertPage(int handle, int page) override { return After(page, CFlatEngine::ConvertPage(handle, page)); }
    int ConvertPageTo(int handle, int page, const char* name) override
    {
        return After(page, CFlatEngine::ConvertPageTo(handle, page, name));
    }
    int Close(int handle) override
    {
        ++closes;
        return CFlatEngine::Close(handle);
    }
    // Passes the engine's result through unchanged; an empty hook is skipped.
    int After(int page, int result)
    {
        if (afterPage)
            afterPage(page);
        return result;
    }
};

// Runs the job with the real engine in a scratch folder. The job keeps using the fixture's engine,
// clock and sink, so a test may change the clock or the hook after building the job. Jobs are
// locals of the tests and are gone before these members.
class JobEngineTest : public ::testing::Test {
protected:
    SpyEngine engine;
    FixedClock clock;
    RecordingSink sink;
    std::string folder = NewFolder("e2e");
    ConversionOptions record = TiffRecord();

    void SetUp() override
    {
        record.xdpi = record.ydpi = 36;  // small pages: quick
        record.compression = 1;
    }

    // A copy of a fixture as folder + "doc.pdf".
    std::string Source(const std::string& fixture)
    {
        const std::string path = folder + "doc.pdf";
        // Working on a copy makes the output land in the scratch folder, not among the fixtures.
        // The fixed name doc.pdf gives predictable outputs such as doc0001.tif.
        WriteFile(path, ReadFile(std::string(TESS_FIXTURE_DIR) + "/" + fixture));
        EXPECT_TRUE(IsFile(path)) << fixture;
        return path;
    }

    // With default folders the output goes beside the source. A returned job can be run several
    // times, and its log then keeps growing.
    std::unique_ptr<CConversionJob> MakeJob(JobDriver driver, const JobFolders& folders = {})
    {
        auto job = std::make_unique<CConversionJob>(driver, engine, clock);
        job->SetStateSink(&sink);
        job->SetOutputTypeCode(5);
        job->SetFolders(folders);
        return job;
    }
};

TEST_F(JobEngineTest, AUserPasswordOpensAtTheThirdAttempt)
{
    const std::string source = Source("enc-user-rc4.pdf");
    record.password = "user";
    auto job = MakeJob(JobDriver::FileList);
    const JobResult result = job->Run(source, record);
    // The job tries no password, then the password as owner, then as user; a user password
    // therefore works at the third open and an owner password at the second.
    EXPECT_EQ(engine.opens, 3);
    EXPECT_EQ(result.state, JOB_COMPLETED);
    EXPECT_TRUE(IsFile(folder + "doc0001.tif"));

    // The owner password opens it at the second.
    engine.opens = 0;
    record.password = "owner";
    EXPECT_EQ(job->Run(source, record).state, JOB_COMPLETED);
    EXPECT_EQ(engine.opens, 2);

    engine.opens = 0;
    record.password = "wrong";
    EXPECT_EQ(job->Run(source, record).end, JobResult::End::OpenFailed);
    EXPECT_EQ(engine.opens, 3);
    // The closes are not reset between the runs: two successful runs give 2, and the refused one
    // adds none because it had no handle.
    EXPECT_EQ(engine.closes, 2);
}

TEST_F(JobEngineTest, PlateModeWritesFourPlatesOfEachPage)
{
    const std::string source = Source("two.pdf");
    record.cmyk = 1;
    JobFolders folders;
    folders.m_szOutputFolder = folder + "out/";
    auto job = MakeJob(JobDriver::Monitor, folders);
    EXPECT_EQ(job->Run(source, record).state, JOB_COMPLETED);
    for (const char* page : {"0001", "0002"}) {
        for (const char* plate : {"_c", "_m", "_y", "_k"}) {
            // The plate suffix follows the page number, so two pages give eight files of one page
            // each, for example doc0002_k.tif.
            const std::string path = folders.m_szOutputFolder + "doc" + page + plate + ".tif";
            EXPECT_TRUE(IsFile(path)) << path;
            EXPECT_EQ(TiffPages(path), 1) << path;
        }
    }
}

TEST_F(JobEngineTest, MultipageModeWritesOneTiff)
{
    const std::string source = Source("five.pdf");
    record.multpage = 1;
    auto job = MakeJob(JobDriver::FileList);
    EXPECT_EQ(job->Run(source, record).state, JOB_COMPLETED);
    EXPECT_EQ(TiffPages(folder + "doc.tif"), 5) << "tiffinfo must be installed";

    // Again, under "Create new file": a second file beside the first.
    record.selPages = 2;
    // Selection 2 takes the odd pages 1, 3 and 5, hence three pages in the new file, while the
    // first file keeps its five.
    EXPECT_EQ(job->Run(source, record).state, JOB_COMPLETED);
    EXPECT_EQ(TiffPages(folder + "doc.tif"), 5);
    EXPECT_EQ(TiffPages(folder + "doc(NEW001).tif"), 3);
}

TEST_F(JobEngineTest, ExistingPagesAreKeptUnderCreateNewFile)
{
    const std::string source = Source("text3.pdf");
    // The text is no TIFF on purpose: if page 2 overwrote the file, the content would change.
    // Pages 1 and 3 have no clash and keep their plain names.
    WriteFile(folder + "doc0002.tif", "mine");
    auto job = MakeJob(JobDriver::FileList);
    EXPECT_EQ(job->Run(source, record).state, JOB_COMPLETED);
    EXPECT_EQ(ReadFile(folder + "doc0002.tif"), "mine");
    EXPECT_EQ(TiffPages(folder + "doc0002(NEW001).tif"), 1);
    EXPECT_EQ(TiffPages(folder + "doc0001.tif"), 1);
    EXPECT_EQ(TiffPages(folder + "doc0003.tif"), 1);
}

TEST_F(JobEngineTest, StopDuringThePage3Of5)
{
    const std::string source = Source("five.pdf");
    auto job = MakeJob(JobDriver::FileList);
    // The hook runs after page 3 is written, and the job notices the stop before page 4. Files 1
    // to 3 therefore exist and 4 and 5 do not.
    engine.afterPage = [&](int page) {
        if (page == 3)
            job->RequestStop();
    };
    const JobResult result = job->Run(source, record);
    EXPECT_EQ(result.state, JOB_ABORTED);
    EXPECT_EQ(sink.texts.back(), "Aborted");
    EXPECT_EQ(engine.closes, 1);
    for (int page = 1; page <= 5; ++page) {
        const std::string path = folder + "doc000" + std::to_string(page) + ".tif";
        EXPECT_EQ(IsFile(path), page <= 3) << path;
    }
}

TEST_F(JobEngineTest, AnUnwritableFolderFailsTheFile)
{
    const std::string source = Source("text3.pdf");
    // An ordinary file stands where the path needs a folder, so "plain/out/" cannot be made.
    // Unlike permission bits, this also stops a test run as root.
    WriteFile(folder + "plain");
    JobFolders folders;
    folders.m_nOutMode = 1;
    folders.m_szDestination = folder + "plain/out/";
    // Both ways of writing are tried, since separate pages and one common file meet the error at
    // different calls.
    for (const bool multipage : {false, true}) {
        record.multpage = multipage;
        sink.texts.clear();
        auto job = MakeJob(JobDriver::FileList, folders);
        const JobResult result = job->Run(source, record);
        EXPECT_EQ(result.state, JOB_FAILED) << "multipage " << multipage;
        EXPECT_TRUE(result.pageFailed);
        EXPECT_EQ(std::count(sink.texts.begin(), sink.texts.end(), "Completed"), 0);
        EXPECT_EQ(sink.texts.back(), "Failed");
        const std::vector<std::string> states = Tagged(job->Log().Text(), "[State]");
        EXPECT_EQ(states.front(), "Page 1 could not be written");
        EXPECT_EQ(states.back(), "Failed");
    }
}

TEST_F(JobEngineTest, TheLogFileHoldsTheRunInOrder)
{
    const std::string first = Source("text3.pdf");
    WriteFile(folder + "broken.pdf", ReadFile(std::string(TESS_FIXTURE_DIR) + "/notpdf.pdf"));
    const std::string logs = folder + "logs/";
    JobFolders folders;
    folders.m_nOutMode = 1;
    folders.m_szDestination = folder + "out/";

    // One job makes all three runs, so their lines collect in one log until FlushLog writes them.
    auto job = MakeJob(JobDriver::FileList, folders);
    job->SetLogging(true, logs, "");
    record.selPages = 2;
    job->Run(first, record);
    clock.now = Utc(2024, 3, 5, 9, 7, 9);
    job->Run(folder + "broken.pdf", record);
    // Selection 1 takes only page 2 of the three, which is numbered doc0001 again. That file
    // exists from the first run, yet the log gives the planned name without "(NEW001)".
    record.selPages = 1;
    clock.now = Utc(2024, 3, 5, 9, 8, 0);
    job->Run(first, record);
    ASSERT_TRUE(job->FlushLog());

    const std::string out = folders.m_szDestination;
    // The file is named after the clock's date. The broken PDF has no output line because it fails
    // at opening, and the hour is written without a leading zero.
    EXPECT_EQ(Lines(ReadFile(logs + "2024_03_05.log")),
              (std::vector<std::string>{
                  "[Time]: 2024/03/05 9:07:02", "[Input]: " + first, "[Output]: " + out + "doc0001 - doc0002.tif",
                  "[State]: Completed",
                  "[Time]: 2024/03/05 9:07:09", "[Input]: " + folder + "broken.pdf", "[State]: Failed",
                  "[Time]: 2024/03/05 9:08:00", "[Input]: " + first, "[Output]: " + out + "doc0001.tif",
                  "[State]: Completed"}));
    EXPECT_TRUE(IsFile(out + "doc0001.tif"));
    EXPECT_TRUE(IsFile(out + "doc0002.tif"));
}

}  // namespace
