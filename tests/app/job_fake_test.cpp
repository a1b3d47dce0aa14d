// The job against a recording fake engine: what it asks of the engine, the
// names and folders it gives, the states it reports and the lines it logs.
#include "tests/app/job_test_support.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using namespace jobtest;

// Runs the job against an engine that records its calls as text and answers from a script. RunJob
// builds a new job for each run, so the log and page list belong to the latest run. The engine's
// calls and the sink's texts pile up instead, which is why tests replace the engine or clear the
// sink between runs.
class JobFakeTest : public ::testing::Test {
protected:
    FakeEngine engine;
    FixedClock clock;
    RecordingSink sink;
    ScriptedAsker asker;
    std::string folder = NewFolder("job");
    ConversionOptions record = TiffRecord();

    // A job of driver over folder + "doc.pdf" (the fake engine needs no file).
    // The monitor writes into folder unless told otherwise.
    JobResult RunJob(JobDriver driver, JobFolders folders = {}, const std::string& source = {})
    {
        // A test that names its own output folder keeps it; the list driver is left alone, as it
        // writes beside the source by default.
        if (driver == JobDriver::Monitor && folders.m_szOutputFolder.empty())
            folders.m_szOutputFolder = folder;
        // The last job is held in the fixture so a test can read its log and pages after the run,
        // and so an engine hook can reach it during the run.
        job = std::make_unique<CConversionJob>(driver, engine, clock);
        job->SetStateSink(&sink);
        job->SetSaveNameAsker(&asker);
        job->SetOutputTypeCode(outputTypeCode);
        job->SetExistsPolicy(existsPolicy);
        job->SetFolders(folders);
        return job->Run(source.empty() ? folder + "doc.pdf" : source, record);
    }
    JobResult RunList() { return RunJob(JobDriver::FileList); }

    std::string Log() const { return job->Log().Text(); }
    std::vector<std::string> Outputs() const { return Tagged(Log(), "[Output]"); }
    std::vector<std::string> States() const { return Tagged(Log(), "[State]"); }

    std::unique_ptr<CConversionJob> job;
    // 5 is the edition that writes TIFF whatever the record says; 99 lets the record's type
    // decide.
    int outputTypeCode = 5;
    // 2 gives a clashing file a new name, 1 keeps the planned name, and 0 asks.
    int existsPolicy = 2;
};

TEST_F(JobFakeTest, PasswordIsTriedAsOwnerThenAsUser)
{
    const struct {
        std::vector<int> results;
        std::vector<std::string> opens;
        bool opened;
    } cases[] = {
        {{7}, {"Open null null"}, true},
        {{-4, 7}, {"Open null null", "Open pw null"}, true},
        {{-4, -4, 7}, {"Open null null", "Open pw null", "Open null pw"}, true},
        {{-4, -4, -4}, {"Open null null", "Open pw null", "Open null pw"}, false},
        {{-4, -3}, {"Open null null", "Open pw null"}, false},
        {{-2}, {"Open null null"}, false},
    };
    // One password is tried in both roles. In the table a result of -4 leads to the next attempt,
    // while -2 and -3 end the tries at once, so {-4, -3} stops after two opens.
    record.password = "pw";
    for (const auto& c : cases) {
        engine = FakeEngine();
        engine.openResults = c.results;
        const JobResult result = RunList();
        EXPECT_EQ(engine.Calls("Open"), c.opens) << c.opens.size();
        EXPECT_EQ(result.end == JobResult::End::OpenFailed, !c.opened);
        if (!c.opened) {
            EXPECT_EQ(result.state, JOB_FAILED);
            // A failed open gives no handle, so there must be no Close and no output line, only
            // the state.
            EXPECT_TRUE(engine.Calls("Close").empty()) << "nothing to close";
            EXPECT_TRUE(Outputs().empty());
            EXPECT_EQ(States(), std::vector<std::string>{"Failed"});
            EXPECT_EQ(sink.texts.back(), "Failed");
        } else {
            EXPECT_EQ(engine.calls.back(), "Close");
        }
    }
}

TEST_F(JobFakeTest, OptionsGoToTheEngineInOrder)
{
    // The custom size is sent ahead of rotation and resolution. The plain job in the next test
    // shows that options 13, 14, 15 and 12 are left out when they are not wanted.
    record.sizecustom = 1;
    record.width = 800;
    record.height = 600;
    record.rotate = 90;
    record.xdpi = 200;
    record.ydpi = 150;
    record.compression = 4;
    // The colour name is matched without regard to case; being a greyscale, it adds option 12.
    record.scolor = "16 GRAYSCALE (4BITS)";
    record.tif_pos = 60;
    record.jpg_pos = 30;
    RunList();
    // Option 9 carries tif_pos, 60, and not jpg_pos, 30, because the output is TIFF. The whole
    // list is compared, so a changed order fails as well.
    EXPECT_EQ(engine.Calls("Option"),
              (std::vector<std::string>{"Option 13 800", "Option 14 600", "Option 15 90", "Option 7 200",
                                        "Option 8 150", "Option 10 4", "Option 12 1", "Option 6 4", "Option 5 6",
                                        "Option 9 60"}));
}

TEST_F(JobFakeTest, OptionsOfAPlainColourJob)
{
    // The TIFF edition writes TIFF whatever the record's type says.
    record.type = 0;
    record.scolor = "2 black/white (1bits)";
    RunList();
    // Run changes the caller's record: type 0 comes back as the TIFF index.
    EXPECT_EQ(record.type, kTypeIndexTif) << "the effective type is stored back";
    EXPECT_EQ(engine.Calls("Option"), (std::vector<std::string>{"Option 7 120", "Option 8 120", "Option 10 2",
                                                                "Option 6 1", "Option 5 6", "Option 9 75"}));

    // With every type, JPEG takes its own quality.
    engine = FakeEngine();
    // Now the record's type counts. Type 2 is JPEG, so option 9 takes 33 from jpg_pos.
    outputTypeCode = 99;
    record.type = 2;
    record.jpg_pos = 33;
    RunList();
    EXPECT_EQ(engine.Calls("Option 5"), std::vector<std::string>{"Option 5 3"});
    EXPECT_EQ(engine.Calls("Option 9"), std::vector<std::string>{"Option 9 33"});
}

// Codes 0 to 4 stand for all, even, odd, first and last pages. Unknown codes such as 6 and -1
// select nothing, and so does a document without pages.
TEST_F(JobFakeTest, PageSelection)
{
    const struct {
        int selPages;
        int pageCount;
        std::vector<int> pages;
    } cases[] = {
        {0, 6, {1, 2, 3, 4, 5, 6}}, {1, 6, {2, 4, 6}}, {2, 6, {1, 3, 5}}, {3, 6, {1}}, {4, 6, {6}},
        {0, 1, {1}},                {1, 1, {}},        {2, 1, {1}},       {3, 1, {1}}, {4, 1, {1}},
        {1, 0, {}},                 {4, 0, {}},        {6, 6, {}},        {-1, 6, {}},
    };
    for (const auto& c : cases) {
        engine = FakeEngine();
        engine.pageCount = c.pageCount;
        record.selPages = c.selPages;
        const JobResult result = RunList();
        const std::string name = "selPages " + std::to_string(c.selPages) + " on " + std::to_string(c.pageCount);
        EXPECT_EQ(job->Pages(), c.pages) << name;
        std::vector<std::string> converted;
        for (size_t j = 0; j < c.pages.size(); ++j) {
            char call[64];
            // The first number is the page in the source, the second its place in the selection:
            // even pages of 6 give "PageTo 4 doc0002" as the second call.
            std::snprintf(call, sizeof call, "PageTo %d doc%04zu", c.pages[j], j + 1);
            converted.push_back(call);
        }
        EXPECT_EQ(engine.Calls("PageTo"), converted) << name;
        if (c.pages.empty()) {
            EXPECT_EQ(result.end, JobResult::End::NoPages) << name;
            EXPECT_EQ(States(), std::vector<std::string>{"Failed"}) << name;
            EXPECT_TRUE(Outputs().empty()) << name;
            // An empty selection is found only after the document was opened, so the handle must
            // still be closed although the file fails.
            EXPECT_EQ(engine.calls.back(), "Close") << name;
        } else {
            EXPECT_EQ(result.state, JOB_COMPLETED) << name;
            EXPECT_EQ(States(), std::vector<std::string>{"Completed"}) << name;
        }
    }
}

TEST_F(JobFakeTest, CustomRangeOrDuplicatesOrNothing)
{
    engine.pageCount = 10;
    record.selPages = 5;
    // Order and repeats are kept: "3,1-2,3" converts page 3 twice, as doc0001 and as doc0004.
    record.pagecustom = "3,1-2,3";
    RunList();
    EXPECT_EQ(job->Pages(), (std::vector<int>{3, 1, 2, 3}));
    EXPECT_EQ(engine.Calls("PageTo"), (std::vector<std::string>{"PageTo 3 doc0001", "PageTo 1 doc0002",
                                                                "PageTo 2 doc0003", "PageTo 3 doc0004"}));
    // One bad part voids the whole range; page 1 is not converted on its own.
    record.pagecustom = "1,x";
    EXPECT_EQ(RunList().end, JobResult::End::NoPages);
    EXPECT_EQ(States(), std::vector<std::string>{"Failed"});
}

// Mode 0 keeps the source's folder and mode 1 takes the destination; the per-PDF switch adds a
// folder named after the source, so doc.pdf goes to "doc/".
TEST_F(JobFakeTest, ListFolderRules)
{
    const std::string destination = folder + "dest/";
    const struct {
        int outMode;
        int perPdf;
        std::string folder;  // empty: the engine's own (the source's) folder is kept
        std::string output;
    } cases[] = {
        {0, 0, "", folder},
        {0, 1, folder + "doc/", folder + "doc/"},
        {1, 0, destination, destination},
        {1, 1, destination + "doc/", destination + "doc/"},
    };
    for (const auto& c : cases) {
        engine = FakeEngine();
        engine.pageCount = 2;
        JobFolders folders;
        folders.m_nOutMode = c.outMode;
        folders.m_bFolderPerPdf = c.perPdf;
        folders.m_szDestination = destination;
        RunJob(JobDriver::FileList, folders);
        const std::string name = "outMode " + std::to_string(c.outMode) + " perPdf " + std::to_string(c.perPdf);
        // The blank after the 1 keeps options 10 to 15 out of the match. With no folder change the
        // engine is not told a folder at all.
        EXPECT_EQ(engine.Calls("Option 1 "), c.folder.empty() ? std::vector<std::string>{}
                                                             : std::vector<std::string>{"Option 1 " + c.folder})
            << name;
        EXPECT_EQ(Outputs(), std::vector<std::string>{c.output + "doc0001 - doc0002.tif"}) << name;
        // The plain destination is exempt from the check, as this test does not require the job to
        // create it.
        EXPECT_TRUE(IsDir(c.output) || (c.outMode == 1 && !c.perPdf)) << name;
    }
    // The destination without its '/' is the same folder.
    engine = FakeEngine();
    JobFolders folders;
    folders.m_nOutMode = 1;
    folders.m_szDestination = folder + "dest";
    RunJob(JobDriver::FileList, folders);
    // The missing slash is added before the folder reaches the engine; otherwise "dest" and the
    // file name would run together.
    EXPECT_EQ(engine.Calls("Option 1 "), std::vector<std::string>{"Option 1 " + destination});
}

// With keepsub the part of the path below the watched folder is repeated under the output folder,
// and doto then adds a folder named after the source. For in/a/b/doc.pdf both together give
// out/a/b/doc/.
TEST_F(JobFakeTest, MonitorFolderRules)
{
    const std::string in = folder + "in/";
    const std::string out = folder + "out/";
    const std::string source = in + "a/b/doc.pdf";
    const struct {
        int keepsub;
        int doto;
        std::string source;
        std::string folder;
    } cases[] = {
        {0, 0, source, out},
        {1, 0, source, out + "a/b/"},
        {0, 1, source, out + "doc/"},
        {1, 1, source, out + "a/b/doc/"},
        {1, 0, in + "doc.pdf", out},
        // Only the head of the source's folder is the watched folder.
        {1, 0, in + "x" + in + "doc.pdf", out + "x" + in},
        // A source outside the watched folder goes to the output folder.
        {1, 1, folder + "elsewhere/doc.pdf", out + "doc/"},
    };
    // Each case has its own source, because the mirrored part depends on where the file lies. A
    // file directly in the watched folder has nothing to mirror and goes to the output folder
    // itself.
    for (const auto& c : cases) {
        engine = FakeEngine();
        engine.pageCount = 1;
        JobFolders folders;
        folders.m_szInputFolder = in;
        folders.m_szOutputFolder = out;
        folders.keepsub = c.keepsub;
        folders.doto = c.doto;
        RunJob(JobDriver::Monitor, folders, c.source);
        const std::string name = "keepsub " + std::to_string(c.keepsub) + " doto " + std::to_string(c.doto) +
                                 " " + c.source;
        EXPECT_EQ(engine.Calls("Option 1 "), std::vector<std::string>{"Option 1 " + c.folder}) << name;
        EXPECT_EQ(Outputs(), std::vector<std::string>{c.folder + "doc0001.tif"}) << name;
        // The output folder alone is exempt; folders added by either switch must exist after the
        // run.
        EXPECT_TRUE(IsDir(c.folder) || (!c.keepsub && !c.doto)) << name;
    }
}

TEST_F(JobFakeTest, MonitorMakesTheMirroredFolderAlsoWhenTheOpenFails)
{
    engine.openResults = {-3};
    JobFolders folders;
    folders.m_szInputFolder = folder + "in/";
    folders.m_szOutputFolder = folder + "out/";
    folders.keepsub = 1;
    folders.doto = 1;
    EXPECT_EQ(RunJob(JobDriver::Monitor, folders, folder + "in/sub/doc.pdf").end, JobResult::End::OpenFailed);
    // The mirrored folder is made before the open and the per-file folder after it, so a refused
    // document leaves the first without the second.
    EXPECT_TRUE(IsDir(folder + "out/sub/"));
    EXPECT_FALSE(IsDir(folder + "out/sub/doc/"));
}

TEST_F(JobFakeTest, NumberedNamesCountTheSelection)
{
    record.selPages = 1;
    RunList();
    // The fake document has six pages here. Files are numbered by their place in the selection, so
    // no gaps appear for the odd pages.
    EXPECT_EQ(engine.Calls("PageTo"),
              (std::vector<std::string>{"PageTo 2 doc0001", "PageTo 4 doc0002", "PageTo 6 doc0003"}));
    EXPECT_EQ(Outputs(), std::vector<std::string>{folder + "doc0001 - doc0003.tif"});
    // The percentage is rounded down: 1 of 3 gives 33 and 2 of 3 gives 66. The final state follows
    // the 100.
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"33", "66", "100", "Completed"}));

    record.selPages = 3;
    RunList();
    // A single page is logged by its one name, not as a range.
    EXPECT_EQ(Outputs().back(), folder + "doc0001.tif");
}

TEST_F(JobFakeTest, PatternNamesFromTheCounter)
{
    record.rename = 1;
    // $F becomes the source's name without extension, and ## the counter with at least two digits,
    // so counter 5 starts at "doc-05".
    record.pattern = "$F-##";
    record.counter = 5;
    record.selPages = 5;
    record.pagecustom = "2-4";
    RunList();
    EXPECT_EQ(engine.Calls("PageTo"),
              (std::vector<std::string>{"PageTo 2 doc-05", "PageTo 3 doc-06", "PageTo 4 doc-07"}));
    // Pattern names are joined by a bare "-", whereas numbered names have blanks around it. The
    // extension stands once, at the end.
    EXPECT_EQ(Outputs(), std::vector<std::string>{folder + "doc-05-doc-07.tif"});
    EXPECT_EQ(States(), std::vector<std::string>{"Completed"});

    record.pagecustom = "6";
    RunList();
    // The counter starts at 5 again, so a run does not advance the record's counter.
    EXPECT_EQ(Outputs().back(), folder + "doc-05.tif");
}

TEST_F(JobFakeTest, PatternNamesStayInTheOutputFolder)
{
    record.rename = 1;
    // A pattern is free text, and a slash or dots in it could lead out of the output folder. The
    // checks demand a plain name but leave open what replaces the slashes.
    record.pattern = "../../up/#";
    record.selPages = 3;
    RunList();
    const std::vector<std::string> pages = engine.Calls("PageTo");
    ASSERT_EQ(pages.size(), 1u);
    const std::string name = pages[0].substr(std::string("PageTo 1 ").size());
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_NE(name, "..");
    EXPECT_NE(name, ".");
}

TEST_F(JobFakeTest, PlateModeWritesFourPlatesPerPage)
{
    record.cmyk = 1;
    record.scolor = "256 Grayscale (8bits)";
    engine.pageCount = 2;
    RunJob(JobDriver::Monitor);
    std::vector<std::string> expected = {"Option 20 1", "Option 6 4"};
    for (int j = 1; j <= 2; ++j) {
        const std::string name = "doc000" + std::to_string(j);
        const std::string page = std::to_string(j);
        // Option 12 and the shift are set before each plate is converted, as they apply to the
        // PageTo that follows. The order is _c, _m, _y, _k for one page, and then the next page
        // begins.
        for (const std::string& step : std::vector<std::string>{"Option 12 1", "Shift 0 255 255", "PageTo " + page + " " + name + "_c", "Option 12 1",
              "Shift 207 0 112", "PageTo " + page + " " + name + "_m", "Option 12 1", "Shift 255 255 0",
              "PageTo " + page + " " + name + "_y", "Option 12 1", "Shift -1 -1 -1",
              "PageTo " + page + " " + name + "_k"})
            expected.push_back(step);
    }
    expected.push_back("Close");
    // The options sent before this point are covered by other tests. If the call is missing, the
    // compared part is empty and the test fails.
    const auto start = std::find(engine.calls.begin(), engine.calls.end(), "Option 20 1");
    EXPECT_EQ(std::vector<std::string>(start, engine.calls.end()), expected);
    // The log names the pages as usual and does not mention the plate suffixes.
    EXPECT_EQ(Outputs(), std::vector<std::string>{folder + "doc0001 - doc0002.tif"});
    EXPECT_EQ(States(), std::vector<std::string>{"Completed"});

    // In colour the C, M and Y plates are made without the grey option.
    engine = FakeEngine();
    engine.pageCount = 1;
    record.scolor = "High Color (24bits)";
    RunJob(JobDriver::Monitor);
    // Only the last plate, _k, is made with the grey option when the job is in colour.
    EXPECT_EQ(engine.Calls("Option 12"),
              (std::vector<std::string>{"Option 12 0", "Option 12 0", "Option 12 0", "Option 12 1"}));
    EXPECT_EQ(Outputs(), std::vector<std::string>{folder + "doc0001.tif"});
}

TEST_F(JobFakeTest, MultipageModeWritesOneFile)
{
    record.multpage = 1;
    engine.pageCount = 3;
    RunList();
    // Multi-page output is switched on and named once up front, and the pages then go through the
    // call without a name of its own. The name has no extension.
    EXPECT_EQ(engine.Calls("Option 11"), std::vector<std::string>{"Option 11 1"});
    EXPECT_EQ(engine.Calls("Option 2 "), std::vector<std::string>{"Option 2 doc"});
    EXPECT_EQ(engine.Calls("Page"), (std::vector<std::string>{"Page 1", "Page 2", "Page 3"}));
    EXPECT_EQ(Outputs(), std::vector<std::string>{folder + "doc.tif"});
    EXPECT_EQ(States(), std::vector<std::string>{"Completed"});

    // An existing doc.tif under "Create new file".
    WriteFile(folder + "doc.tif");
    engine = FakeEngine();
    RunList();
    // The engine gets the free name, while the log line below keeps the planned one.
    EXPECT_EQ(engine.Calls("Option 2 "), std::vector<std::string>{"Option 2 doc(NEW001)"});
    EXPECT_EQ(Outputs(), std::vector<std::string>{folder + "doc.tif"}) << "the planned name is logged";
}

// The file is whole only once the engine has finished it: a file that could
// not be finished is not completed, and the handle is closed once.
TEST_F(JobFakeTest, MultipageFileIsCompletedOnlyOnceTheEngineFinishesIt)
{
    record.multpage = 1;
    engine.pageCount = 2;
    // All pages succeed and only the closing fails, as when the last part of the file cannot be
    // written.
    engine.closeResult = PCERR_WRITE_FAILED;
    RunList();
    EXPECT_EQ(engine.Calls("Close"), std::vector<std::string>{"Close"});
    // The failure is put on the last page, 2. Its 100 is held back until Close has answered, so
    // the sink goes from 50 straight to "Failed".
    EXPECT_EQ(States(), (std::vector<std::string>{"Page 2 could not be written", "Failed"}));
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"50", "Failed"}));

    engine = FakeEngine();
    engine.pageCount = 2;
    sink.texts.clear();
    RunList();
    EXPECT_EQ(engine.calls.back(), "Close");
    // The job closes the handle itself to learn the result and must not close it again during
    // clean-up.
    EXPECT_EQ(engine.Calls("Close"), std::vector<std::string>{"Close"});
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"50", "100", "Completed"}));
}

TEST_F(JobFakeTest, ExistingFilesGetNewNames)
{
    record.selPages = 5;
    record.pagecustom = "1-3";
    WriteFile(folder + "doc0001.tif");
    WriteFile(folder + "doc0002.tif");
    WriteFile(folder + "doc0002(NEW001).tif");
    RunList();
    // Page 2 finds both its plain name and NEW001 taken and moves on to NEW002, while page 3 has
    // no clash.
    EXPECT_EQ(engine.Calls("PageTo"), (std::vector<std::string>{"PageTo 1 doc0001(NEW001)",
                                                                "PageTo 2 doc0002(NEW002)", "PageTo 3 doc0003"}));

    engine = FakeEngine();
    // With policy 1 the planned names go to the engine although two of the files exist, and nobody
    // is asked.
    existsPolicy = 1;
    RunList();
    EXPECT_EQ(engine.Calls("PageTo"),
              (std::vector<std::string>{"PageTo 1 doc0001", "PageTo 2 doc0002", "PageTo 3 doc0003"}));
    EXPECT_TRUE(asker.asked.empty());
}

TEST_F(JobFakeTest, AskAlwaysKeepsTheFolderAndTheEnginesExtension)
{
    existsPolicy = 0;
    record.selPages = 3;
    WriteFile(folder + "doc0001.tif");
    // Only the base name "chosen" is used. The other folder and the .png are dropped, since the
    // engine adds its own extension.
    asker.chosen = "/somewhere/else/chosen.png";
    RunList();
    ASSERT_EQ(asker.asked, std::vector<std::string>{folder + "doc0001.tif | TIFF File(*.tif)|*.tif||"});
    EXPECT_EQ(engine.Calls("PageTo"), std::vector<std::string>{"PageTo 1 chosen"});
    EXPECT_EQ(engine.Calls("Option 1 "), std::vector<std::string>{}) << "still the source's folder";

    // Cancelled: a new name.
    engine = FakeEngine();
    // Cancelling the question does not skip the page; it falls back to the same new name that
    // policy 2 gives.
    asker.answer = false;
    RunList();
    EXPECT_EQ(engine.Calls("PageTo"), std::vector<std::string>{"PageTo 1 doc0001(NEW001)"});

    // Nothing to ask about.
    asker.asked.clear();
    // Without the file there is no clash, so policy 0 has no question to ask.
    std::remove((folder + "doc0001.tif").c_str());
    RunList();
    EXPECT_TRUE(asker.asked.empty());
}

TEST_F(JobFakeTest, TheExistenceCheckLooksAtTheFileTheEngineWrites)
{
    // With code 99 the record's type picks the extension, which the cases below depend on.
    outputTypeCode = 99;
    record.selPages = 3;
    const struct {
        int type;
        std::string existing;
        std::string name;
    } cases[] = {
        {10, "doc0001.jp2", "doc0001(NEW001)"},  // JPEG 2000 is written as .jp2
        {10, "doc0001.j2k", "doc0001"},          // ... so a .j2k file is no clash
        {11, "doc0001.jpc", "doc0001(NEW001)"},
        {37, "doc0001.VICAR", "doc0001(NEW001)"},
        {37, "doc0001.vicar", "doc0001"},
        {5, "doc0001.TIF", "doc0001"},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps an earlier file from causing the next clash;
        // doc0001.VICAR would spoil the lower-case case.
        const std::string dir = NewFolder("exists");
        WriteFile(dir + c.existing);
        engine = FakeEngine();
        record.type = c.type;
        RunJob(JobDriver::FileList, {}, dir + "doc.pdf");
        // Upper and lower case count as different names: type 37 writes .VICAR, so an existing
        // .vicar does not clash, and neither does .TIF for type 5.
        EXPECT_EQ(engine.Calls("PageTo"), std::vector<std::string>{"PageTo 1 " + c.name}) << c.existing;
    }

    // A pattern name that carries the format's extension is written as it stands.
    record.type = 5;
    record.rename = 1;
    // With counter 5 this gives x5.tif, which exists. The number is put before the extension, and
    // the extension the engine adds by itself is left off.
    record.pattern = "x#.tif";
    record.counter = 5;
    WriteFile(folder + "x5.tif");
    engine = FakeEngine();
    RunList();
    EXPECT_EQ(engine.Calls("PageTo"), std::vector<std::string>{"PageTo 1 x5(NEW001)"});
    record.pattern = "x#.TIF";
    WriteFile(folder + "x5.TIF");
    engine = FakeEngine();
    RunList();
    // The upper-case extension is passed along with the name, after "(NEW001)", since it is spelt
    // differently from the engine's own.
    EXPECT_EQ(engine.Calls("PageTo"), std::vector<std::string>{"PageTo 1 x5(NEW001).TIF"});
}

TEST_F(JobFakeTest, UniqueNames)
{
    job = std::make_unique<CConversionJob>(JobDriver::FileList, engine, clock);
    // The plain file does not exist here, and a number is still added: the method looks for the
    // first free number and leaves it to its caller to decide whether one is needed.
    EXPECT_EQ(job->MakeUniqueName(folder + "doc0001.tif"), folder + "doc0001(NEW001).tif");
    WriteFile(folder + "doc0001(NEW001).tif");
    EXPECT_EQ(job->MakeUniqueName(folder + "doc0001.tif"), folder + "doc0001(NEW002).tif");
    // A name without an extension gets the number at its end.
    EXPECT_EQ(job->MakeUniqueName(folder + "plain"), folder + "plain(NEW001)");
}

TEST_F(JobFakeTest, OutputFolderOf250BytesPasses)
{
    JobFolders folders;
    folders.m_nOutMode = 1;
    for (const size_t length : {size_t(250), size_t(251)}) {
        engine = FakeEngine();
        // The two slashes are part of the length, hence length - 2 letters between them.
        folders.m_szDestination = "/" + std::string(length - 2, 'd') + "/";
        ASSERT_EQ(folders.m_szDestination.size(), length);
        const JobResult result = RunJob(JobDriver::FileList, folders);
        // The tag "[Output]: " takes 10 bytes of the log line, and the expectations below keep the
        // first 244 bytes of the value.
        const std::vector<std::string> outputs = Outputs();
        ASSERT_EQ(outputs.size(), 1u);
        if (length == 250) {
            // The folder passes; its names do not fit. The log line is cut to 255 bytes.
            EXPECT_EQ(outputs[0], (folders.m_szDestination + "doc0001 - doc0006.tif").substr(0, 244));
            // The folder limit is passed at exactly 250, so the run reaches the page stage and the
            // engine is given the folder.
            EXPECT_EQ(result.end, JobResult::End::Converted);
            EXPECT_EQ(engine.Calls("Option 1 "), std::vector<std::string>{"Option 1 " + folders.m_szDestination});
        } else {
            EXPECT_EQ(outputs[0], folders.m_szDestination.substr(0, 244));
            // At 251 the job stops before it tells the engine the folder or converts a page. The
            // output line holds the folder alone, and the opened document is closed.
            EXPECT_EQ(result.end, JobResult::End::FolderTooLong);
            EXPECT_EQ(States(), std::vector<std::string>{"Path too long"});
            EXPECT_EQ(sink.texts.back(), "Path too long");
            EXPECT_TRUE(engine.Calls("PageTo").empty());
            EXPECT_TRUE(engine.Calls("Option 1 ").empty());
            EXPECT_EQ(engine.calls.back(), "Close");
        }
    }
}

TEST_F(JobFakeTest, OutputPathOf250BytesPasses)
{
    // folder + "doc000N" + ".tif": 11 bytes after the folder.
    JobFolders folders;
    folders.m_nOutMode = 1;
    // 237 letters and two slashes make a folder of 239 bytes; with the 11 of the name the path is
    // exactly 250.
    folders.m_szDestination = "/" + std::string(250 - 11 - 2, 'd') + "/";
    record.selPages = 3;
    RunJob(JobDriver::FileList, folders);
    EXPECT_EQ(engine.Calls("PageTo"), std::vector<std::string>{"PageTo 1 doc0001"});
    EXPECT_EQ(States(), std::vector<std::string>{"Completed"});

    // One byte more: the list ends the file at its first page.
    folders.m_szDestination = "/" + std::string(250 - 11 - 1, 'd') + "/";
    // All pages are selected now, so the absence of any PageTo shows that the file ended at its
    // first page. The path is 251 bytes long.
    record.selPages = 0;
    engine = FakeEngine();
    JobResult result = RunJob(JobDriver::FileList, folders);
    EXPECT_TRUE(engine.Calls("PageTo").empty());
    EXPECT_EQ(result.state, JOB_PATH_TOO_LONG);
    EXPECT_EQ(States(), std::vector<std::string>{"Path too long"});
    EXPECT_EQ(engine.calls.back(), "Close");

    // The monitor skips the page and goes on; the file is not complete.
    engine = FakeEngine();
    record.rename = 1;
    // The folder, the letters, one digit and ".tif" add up to 250. Counters 8 and 9 fit, and 10
    // needs a second digit and makes 251, so two of the three pages are converted.
    record.pattern = std::string(250 - 4 - 1 - folder.size(), 'n') + "#";  // counter 9 fits, 10 does not
    record.counter = 8;
    record.selPages = 5;
    record.pagecustom = "1-3";
    result = RunJob(JobDriver::Monitor);
    EXPECT_EQ(engine.Calls("PageTo").size(), 2u);
    EXPECT_EQ(States(), std::vector<std::string>{"Path too long"});
    EXPECT_EQ(result.state, JOB_PATH_TOO_LONG);
    EXPECT_TRUE(result.pathTooLong);
}

TEST_F(JobFakeTest, AFailedPageFailsTheFileAfterTheOthersWereTried)
{
    engine.pageCount = 5;
    // Page 3 fails in the middle, so five PageTo calls show that a failure does not end the run.
    engine.pageResults[3] = PCERR_WRITE_FAILED;
    const JobResult result = RunList();
    EXPECT_EQ(engine.Calls("PageTo").size(), 5u);
    EXPECT_EQ(result.state, JOB_FAILED);
    EXPECT_TRUE(result.pageFailed);
    EXPECT_EQ(States(), (std::vector<std::string>{"Page 3 could not be written", "Failed"}));
    // The failed page still counts as progress, which is why 60 appears. After the last page the
    // 100 is left out and "Failed" takes its place.
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"20", "40", "60", "80", "Failed"}));

    // The last page failing, by rendering.
    engine = FakeEngine();
    engine.pageCount = 2;
    // This code produces the text "could not be converted"; PCERR_WRITE_FAILED above produces
    // "could not be written".
    engine.pageResults[2] = PCERR_BAD_PAGE;
    sink.texts.clear();
    RunList();
    EXPECT_EQ(States(), (std::vector<std::string>{"Page 2 could not be converted", "Failed"}));
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"50", "Failed"}));

    // A plate that fails fails its page once.
    engine = FakeEngine();
    engine.pageCount = 1;
    // The result applies to each of the four plates of page 1. All four are still tried, but the
    // log has one line for the page.
    engine.pageResults[1] = PCERR_WRITE_FAILED;
    record.cmyk = 1;
    RunJob(JobDriver::Monitor);
    EXPECT_EQ(engine.Calls("PageTo").size(), 4u);
    EXPECT_EQ(States(), (std::vector<std::string>{"Page 1 could not be written", "Failed"}));
}

TEST_F(JobFakeTest, StopBeforeTheNextPage)
{
    engine.pageCount = 5;
    // The hook reads the job member when it is called, because RunList creates the job only after
    // the hook is set.
    engine.onPage = [this](int page) {
        if (page == 3)
            job->RequestStop();
    };
    const JobResult result = RunList();
    // The stop arrives during page 3, which is still finished and reported as 60. The job looks at
    // the request before page 4.
    EXPECT_EQ(engine.Calls("PageTo").size(), 3u);
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(result.state, JOB_ABORTED);
    EXPECT_EQ(States(), std::vector<std::string>{"Aborted"});
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"20", "40", "60", "Aborted"}));
    EXPECT_EQ(engine.calls.back(), "Close");
    EXPECT_TRUE(job->StopRequested()) << "the driver clears it";
}

// The engine may end the page under way when a stop outlasts it; the file is
// then aborted as by a stop before the next page, also on its last page.
TEST_F(JobFakeTest, APageEndedByTheStopAbortsTheFile)
{
    // Page 2 has a page after it and page 3 is the last. On the last page no further check before
    // a next page could notice the stop, so the engine's result has to do it.
    for (int stoppedPage : {2, 3}) {
        SCOPED_TRACE(stoppedPage);
        engine = FakeEngine();
        engine.pageCount = 3;
        engine.pageResults[stoppedPage] = ENGINE_STOPPED;
        engine.onPage = [this, stoppedPage](int page) {
            if (page == stoppedPage)
                job->RequestStop();
        };
        sink.texts.clear();
        const JobResult result = RunList();
        EXPECT_EQ(engine.Calls("PageTo").size(), static_cast<size_t>(stoppedPage));
        EXPECT_TRUE(result.aborted);
        // A stopped page is not a failed one: it gets its own line in the log, and the file ends
        // as "Aborted" and not as "Failed".
        EXPECT_FALSE(result.pageFailed);
        EXPECT_EQ(result.state, JOB_ABORTED);
        EXPECT_EQ(States(), (std::vector<std::string>{
                                "Page " + std::to_string(stoppedPage) + " was not finished: the run was stopped",
                                "Aborted"}));
        EXPECT_EQ(sink.texts.back(), "Aborted");
        EXPECT_EQ(std::count(sink.texts.begin(), sink.texts.end(), "Failed"), 0);
    }
}

TEST_F(JobFakeTest, TheMonitorReportsToTheLogOnly)
{
    engine.pageCount = 2;
    RunJob(JobDriver::Monitor);
    // RunJob gives the sink to either driver, so the empty list shows that the job itself keeps
    // quiet for the monitor.
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(States(), std::vector<std::string>{"Completed"});
}

TEST_F(JobFakeTest, TheLogOfTwoFiles)
{
    // The job is built here and not by RunJob, which would begin a new log with the second file.
    job = std::make_unique<CConversionJob>(JobDriver::FileList, engine, clock);
    job->SetOutputTypeCode(5);
    engine.pageCount = 3;
    job->Run(folder + "report.pdf", record);
    clock.now = Utc(2024, 3, 5, 10, 0, 0);
    // The script is replaced between the runs, and the count of opens goes back to 0 with it so
    // that -3 answers the next open.
    engine.openResults = {-3};
    engine.opens = 0;
    job->Run(folder + "broken.pdf", record);
    EXPECT_EQ(Lines(job->Log().Text()),
              (std::vector<std::string>{
                  "[Time]: 2024/03/05 9:07:02", "[Input]: " + folder + "report.pdf",
                  "[Output]: " + folder + "report0001 - report0003.tif", "[State]: Completed",
                  "[Time]: 2024/03/05 10:00:00", "[Input]: " + folder + "broken.pdf", "[State]: Failed"}));
}

}  // namespace
