// Read-ahead changes when pages are rendered, never what comes out: every result code and every
// byte of every file is the same at 1, 2 and 4 threads, whatever order the pages are asked in.
#include "engine/conversion_session.h"
#include "engine/pdf/page_image.h"
#include "engine/pdfconv.h"
#include "engine/read_ahead.h"
#include "tests/engine/session_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using session_test::Corpus;
using session_test::CorpusPresent;
using session_test::Fixture;
using session_test::TempFolder;

// Sets TESSALINE_THREADS for the life of the object; sessions read it when they open.
class ScopedThreads {
public:
    explicit ScopedThreads(int threads)
    {
        if (const char* old = std::getenv("TESSALINE_THREADS"))
            m_old = old;
        setenv("TESSALINE_THREADS", std::to_string(threads).c_str(), 1);
    }
    ~ScopedThreads()
    {
        if (m_old.empty())
            unsetenv("TESSALINE_THREADS");
        else
            setenv("TESSALINE_THREADS", m_old.c_str(), 1);
    }

private:
    std::string m_old;
};

// One step of a conversion: options to set before the page, then the page; by its automatic
// name unless a name is given; a folder, when given, is the output folder's new subfolder.
struct Step {
    int page;
    std::vector<std::pair<int, int>> options;
    const char* name = nullptr;
    const char* folder = nullptr;
};

struct Outcome {
    std::vector<int> results;                  // open, then one per step
    std::map<std::string, std::string> files;  // name -> bytes
    int takenAhead = 0;
    int writtenAhead = 0;
};

int g_cancelAfter = -1;  // pages still to pass before the cancel query says stop
int CancelQuery() { return g_cancelAfter >= 0 && g_cancelAfter-- == 0 ? 2 : 0; }
void CancelNotify(int) {}

// Every entry under folder, hidden ones too, by its path inside folder; folders hold "".
std::map<std::string, std::string> FilesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        std::ostringstream bytes;
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            bytes << in.rdbuf();
        }
        files[std::filesystem::relative(e.path(), folder).string()] = bytes.str();
    }
    return files;
}

Outcome Convert(int threads, const std::string& pdf, const char* password,
            const std::vector<std::pair<int, int>>& options, const std::vector<Step>& steps,
            int cancelAfter = -1)
{
    const ScopedThreads scoped(threads);
    TempFolder out;
    Outcome o;
    const int handle = PdfConv_Open(pdf.c_str(), password, password);
    o.results.push_back(handle > 0 ? 1 : handle);
    if (handle <= 0)
        return o;
    PdfConv_SetOption(handle, PCOPT_OUTPUT_FOLDER, out.Path().c_str(), 0, nullptr);
    for (const auto& [option, value] : options)
        PdfConv_SetOption(handle, option, nullptr, value, nullptr);
    g_cancelAfter = cancelAfter;
    if (cancelAfter >= 0) {
        PdfConv_SetOption(handle, PCOPT_CANCEL_QUERY, nullptr, reinterpret_cast<intptr_t>(&CancelQuery), nullptr);
        PdfConv_SetOption(handle, PCOPT_CANCEL_NOTIFY, nullptr, reinterpret_cast<intptr_t>(&CancelNotify), nullptr);
    }
    for (const Step& step : steps) {
        if (step.folder)
            PdfConv_SetOption(handle, PCOPT_OUTPUT_FOLDER, out.Path(step.folder).c_str(), 0, nullptr);
        for (const auto& [option, value] : step.options)
            PdfConv_SetOption(handle, option, nullptr, value, nullptr);
        o.results.push_back(step.name ? PdfConv_ConvertPageTo(handle, step.page, step.name)
                                      : PdfConv_ConvertPage(handle, step.page));
    }
    if (CConversionSession* s = FindSession(handle); s && s->ReadAhead()) {
        o.takenAhead = s->ReadAhead()->TakenCount();
        o.writtenAhead = s->ReadAhead()->WrittenCount();
    }
    PdfConv_Close(handle);
    g_cancelAfter = -1;
    o.files = FilesIn(out.Path());
    return o;
}

std::vector<Step> AllPages(const std::string& pdf, const char* password)
{
    std::vector<Step> steps;
    const int handle = PdfConv_Open(pdf.c_str(), password, password);
    const int count = handle > 0 ? PdfConv_PageCount(handle) : 1;
    if (handle > 0)
        PdfConv_Close(handle);
    for (int p = 1; p <= count; ++p)
        steps.push_back({p, {}});
    return steps;
}

// Compares outcomes of one document at 2 and 4 threads with its outcome at 1 thread.
void ExpectSameAtEveryThreadCount(const std::string& pdf, const char* password,
                                  const std::vector<std::pair<int, int>>& options,
                                  const std::vector<Step>& steps, const std::string& label,
                                  int cancelAfter = -1)
{
    const Outcome alone = Convert(1, pdf, password, options, steps, cancelAfter);
    EXPECT_EQ(alone.takenAhead, 0) << label;
    for (const int threads : {2, 4}) {
        const Outcome ahead = Convert(threads, pdf, password, options, steps, cancelAfter);
        EXPECT_EQ(ahead.results, alone.results) << label << " at " << threads << " threads";
        // No file more, hidden or not, and none less.
        for (const auto& [name, bytes] : ahead.files)
            EXPECT_TRUE(alone.files.count(name)) << label << ": " << name << " extra at " << threads;
        for (const auto& [name, bytes] : alone.files) {
            const auto found = ahead.files.find(name);
            ASSERT_NE(found, ahead.files.end()) << label << ": " << name << " missing at " << threads;
            EXPECT_TRUE(found->second == bytes) << label << ": " << name << " differs at " << threads;
        }
    }
}

using Options = std::vector<std::pair<int, int>>;

const Options kG4 = {{PCOPT_FORMAT, PCFMT_TIF}, {PCOPT_BIT_DEPTH, 1}, {PCOPT_COMPRESSION, 4}};
const Options kGreyLzw = {{PCOPT_FORMAT, PCFMT_TIF}, {PCOPT_BIT_DEPTH, 8}, {PCOPT_GRAYSCALE, 1}, {PCOPT_COMPRESSION, 1}};
const Options kAutoTiff = {{PCOPT_FORMAT, PCFMT_TIF}};
const Options kAutoTiffMultipage = {{PCOPT_FORMAT, PCFMT_TIF}, {PCOPT_MULTIPAGE, 1}};
const Options kJpeg = {{PCOPT_FORMAT, PCFMT_JPG}};
const Options kPng = {{PCOPT_FORMAT, PCFMT_PNG}};
const Options kBmp = {{PCOPT_FORMAT, PCFMT_BMP}};
const Options kGif = {{PCOPT_FORMAT, PCFMT_GIF}};
const Options kEmf = {{PCOPT_FORMAT, PCFMT_EMF}};
// A separation plate goes into one file per page; turned, at a size of its own.
const Options kPlate = {{PCOPT_FORMAT, PCFMT_TIF}, {PCOPT_SEPARATION_PLATE, 1}, {PCOPT_ROTATION, 90},
                        {PCOPT_WIDTH, 300}, {PCOPT_HEIGHT, 200}};
// Every kind of file read-ahead writes, and the multi-page file it only renders for.
const Options* const kOutputs[] = {&kG4, &kGreyLzw, &kAutoTiff, &kJpeg, &kPng, &kBmp, &kGif, &kEmf,
                                   &kPlate, &kAutoTiffMultipage};

TEST(ReadAhead, FixturesComeOutTheSameAtOneTwoAndFourThreads)
{
    struct Doc {
        const char* name;
        const char* password;
    } docs[] = {{"text.pdf", nullptr},     {"five.pdf", nullptr},      {"six.pdf", nullptr},
                {"two.pdf", nullptr},      {"vector.pdf", nullptr},    {"image.pdf", nullptr},
                {"type3.pdf", nullptr},    {"textclip.pdf", nullptr},  {"rotate90.pdf", nullptr},
                {"zerocrop.pdf", nullptr}, {"inline.pdf", nullptr},    {"enc-user-rc4.pdf", "user"},
                {"enc-user-aes256.pdf", "user"}, {"damaged.pdf", nullptr}};
    for (const Doc& d : docs) {
        const std::string pdf = Fixture(d.name);
        const auto steps = AllPages(pdf, d.password);
        for (const Options* options : {&kG4, &kAutoTiffMultipage, &kPng})
            ExpectSameAtEveryThreadCount(pdf, d.password, *options, steps, d.name);
    }
    // Every kind of file on text, an image, a turned page and vector art.
    for (const char* name : {"six.pdf", "image.pdf", "rotate90.pdf", "vector.pdf"}) {
        const std::string pdf = Fixture(name);
        const auto steps = AllPages(pdf, nullptr);
        for (const Options* options : kOutputs)
            ExpectSameAtEveryThreadCount(pdf, nullptr, *options, steps, name);
    }
}

// The corpus once per output type, so that the types run side by side.
struct CorpusOutput {
    const char* label;
    const Options* options;
};

void PrintTo(const CorpusOutput& output, std::ostream* out) { *out << output.label; }

class ReadAheadCorpus : public testing::TestWithParam<CorpusOutput> {};

TEST_P(ReadAheadCorpus, ComesOutTheSameAtOneTwoAndFourThreads)
{
    if (!CorpusPresent())
        GTEST_SKIP() << "corpus not present: " << TESS_CORPUS_DIR;
    struct Doc {
        const char* name;
        const char* password;
    } docs[] = {{"text-geotopo-117p.pdf", nullptr}, {"text-multicolumn-3p.pdf", nullptr},
                {"text-arabic-rotated-4p.pdf", nullptr}, {"vector-curves-nofonts.pdf", nullptr},
                {"scan-mixed-6p.pdf", nullptr}, {"scan-ccitt-g4-300dpi.pdf", nullptr},
                {"scan-jbig2-300dpi.pdf", nullptr}, {"scan-gutenberg-jpeg-icc.pdf", nullptr},
                {"image-cmyk-indexed.pdf", nullptr}, {"image-jpx-jpeg2000.pdf", nullptr},
                {"large-enormous-30in-9000px.pdf", nullptr},
                {"enc-rc4-128-user-openpassword-owner-permissionpassword.pdf", "openpassword"},
                {"broken-invalid.pdf", nullptr}};
    const Options lowResolution = {{PCOPT_DPI_X, 72}, {PCOPT_DPI_Y, 72}};
    for (const Doc& d : docs) {
        const std::string pdf = Corpus(d.name);
        const auto steps = AllPages(pdf, d.password);
        auto options = lowResolution;
        options.insert(options.end(), GetParam().options->begin(), GetParam().options->end());
        ExpectSameAtEveryThreadCount(pdf, d.password, options, steps, d.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, ReadAheadCorpus,
                         testing::Values(CorpusOutput{"G4", &kG4}, CorpusOutput{"GreyLzw", &kGreyLzw},
                                         CorpusOutput{"Jpeg", &kJpeg},
                                         CorpusOutput{"MultipageTiff", &kAutoTiffMultipage}),
                         [](const testing::TestParamInfo<CorpusOutput>& info) { return info.param.label; });

TEST(ReadAhead, PagesAskedOutOfOrderWithChangesMidwayAndACancel)
{
    const std::string pdf = Fixture("six.pdf");
    // Backwards, jumps, a page twice, a page out of range, a new resolution, the text switch
    // and the zoom changed midway: prepared pages for the old options must not be used.
    const std::vector<Step> steps = {
        {6, {}}, {5, {}}, {4, {}}, {1, {}}, {3, {}}, {3, {}}, {9, {}}, {2, {}},
        {1, {{PCOPT_DPI_X, 96}, {PCOPT_DPI_Y, 96}}}, {2, {}}, {3, {}},
        {4, {{PCOPT_DRAW_TEXT, 0}}}, {5, {}}, {6, {{PCOPT_DRAW_TEXT, 1}, {PCOPT_ZOOM, 150}}}, {1, {}},
        {2, {{PCOPT_DPI_X, 72}}}, {3, {}}, {4, {}}};
    ExpectSameAtEveryThreadCount(pdf, nullptr, kPng, steps, "out of order");
    ExpectSameAtEveryThreadCount(pdf, nullptr, kAutoTiffMultipage, steps, "out of order, multi-page");

    // A cancel after the fourth page: that page is written, the call says cancelled, and the
    // session goes on with the pages asked afterwards as it would without read-ahead. Pages
    // written ahead and thrown away leave nothing in the folder.
    for (const Options* options : {&kG4, &kJpeg})
        ExpectSameAtEveryThreadCount(pdf, nullptr, *options, AllPages(pdf, nullptr), "cancel", 3);
    const Outcome cancelled = Convert(4, pdf, nullptr, kG4, AllPages(pdf, nullptr), 3);
    EXPECT_EQ(cancelled.results, (std::vector<int>{1, PC_OK, PC_OK, PC_OK, PCERR_CANCELLED, PC_OK, PC_OK}));
}

TEST(ReadAhead, PagesWrittenAheadFollowEveryChangeOfTheirFiles)
{
    const std::string pdf = Fixture("six.pdf");
    // Pages written ahead for the options before a change, for another folder, or for the
    // automatic name of a page then asked by a name of its own must not be used.
    const std::vector<Step> steps = {
        {1, {}}, {2, {}}, {3, {{PCOPT_QUALITY, 40}}}, {4, {}}, {5, {}, nullptr, "other"},
        {6, {}, "named"}, {1, {}}, {2, {}}, {3, {}, "six00004"}, {4, {{PCOPT_ROTATION, 90}}},
        {5, {}}, {6, {{PCOPT_GRAYSCALE, 1}}}};
    for (const Options* options : {&kJpeg, &kG4})
        ExpectSameAtEveryThreadCount(pdf, nullptr, *options, steps, "changes");
    // Closed with pages written ahead and not asked: they leave nothing behind.
    ExpectSameAtEveryThreadCount(pdf, nullptr, kJpeg, {{1, {}}, {2, {}}}, "closed midway");
}

TEST(ReadAhead, PagesInOrderAreTakenFromTheWorkers)
{
    // The same bytes are no proof on their own: read-ahead must really have made pages, and
    // written them where the session writes one file per page.
    const std::string pdf = Fixture("six.pdf");
    for (const Options* options : {&kG4, &kJpeg, &kAutoTiffMultipage}) {
        const Outcome o = Convert(4, pdf, nullptr, *options, AllPages(pdf, nullptr));
        EXPECT_GE(o.takenAhead, 3);
        EXPECT_EQ(o.files.size(), options == &kAutoTiffMultipage ? 1u : 6u);
        if (options == &kAutoTiffMultipage)
            EXPECT_EQ(o.writtenAhead, 0);
        else
            EXPECT_GE(o.writtenAhead, 3);
    }
}

// Files this process holds open in folder that have no name there: pages written ahead.
int NamelessFilesIn(const std::string& folder)
{
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        if (!ec && target.rfind(folder + "/", 0) == 0 && target.find(" (deleted)") != std::string::npos)
            ++count;
    }
    return count;
}

TEST(ReadAhead, AFileWrittenAheadTakesItsNameOnlyWhenItsPageIsAsked)
{
    const ScopedThreads scoped(4);
    TempFolder out;
    for (const char* name : {"six00003.png", "six00004.png"})
        std::ofstream(out.Path(name), std::ios::binary) << "old";
    const int handle = PdfConv_Open(Fixture("six.pdf").c_str(), nullptr, nullptr);
    ASSERT_GT(handle, 0);
    PdfConv_SetOption(handle, PCOPT_OUTPUT_FOLDER, out.Path().c_str(), 0, nullptr);
    PdfConv_SetOption(handle, PCOPT_FORMAT, nullptr, PCFMT_PNG, nullptr);
    EXPECT_EQ(PdfConv_ConvertPage(handle, 1), PC_OK);
    EXPECT_EQ(PdfConv_ConvertPage(handle, 2), PC_OK);
    // Until the workers are writing the next pages.
    for (int tries = 0; tries < 1000 && NamelessFilesIn(out.Path()) == 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(NamelessFilesIn(out.Path()), 0);
    const auto before = FilesIn(out.Path());
    EXPECT_EQ(before.size(), 4u);
    EXPECT_EQ(before.at("six00003.png"), "old");

    EXPECT_EQ(PdfConv_ConvertPage(handle, 3), PC_OK);
    EXPECT_GE(FindSession(handle)->ReadAhead()->WrittenCount(), 1);
    EXPECT_EQ(PdfConv_Close(handle), PC_OK);
    EXPECT_EQ(NamelessFilesIn(out.Path()), 0);
    const auto after = FilesIn(out.Path());
    EXPECT_EQ(after.size(), 4u);
    EXPECT_EQ(after.at("six00003.png").rfind("\x89PNG", 0), 0u);
    EXPECT_EQ(after.at("six00004.png"), "old");
}

TEST(ReadAhead, ClosingWithPagesUnderWayAndDroppingPreparedPages)
{
    const std::string pdf = Fixture("six.pdf");
    std::vector<CReadAhead::Ahead> pages;
    for (int p = 1; p <= 6; ++p)
        pages.push_back({RenderRequest{p, 100, 300, 300, 1}, 1 << 20});
    {
        CReadAhead ahead(pdf, nullptr, nullptr, 3);
        ahead.Prepare(pages);
        // Destroyed at once, with renders under way: joins without a leak or a hang.
    }
    CReadAhead ahead(pdf, nullptr, nullptr, 2);
    ahead.Prepare(pages);
    ahead.Prepare({});  // all thrown away, those under way too
    for (const auto& a : pages)
        EXPECT_EQ(ahead.Take(a.request).image, nullptr) << a.request.page;
    ahead.Prepare(pages);
    ahead.Discard();
    for (const auto& a : pages)
        EXPECT_EQ(ahead.Take(a.request).image, nullptr) << a.request.page;
    // A page too large to prepare is left to the caller.
    ahead.Prepare({{RenderRequest{3, 100, 72, 72, 1}, CReadAhead::kLargestPreparedBytes + 1}});
    EXPECT_EQ(ahead.Take(RenderRequest{3, 100, 72, 72, 1}).image, nullptr);
    EXPECT_EQ(ahead.TakenCount(), 0);
}

TEST(ReadAhead, ClearKeepsTheWorkersForTheNextPages)
{
    const std::string pdf = Fixture("six.pdf");
    CReadAhead ahead(pdf, nullptr, nullptr, 2);
    const RenderRequest first{1, 100, 72, 72, 1}, second{2, 100, 72, 72, 1};
    ahead.Prepare({{first, 1 << 20}, {second, 1 << 20}});
    ahead.Clear();
    EXPECT_EQ(ahead.Take(first).image, nullptr);
    EXPECT_EQ(ahead.Take(second).image, nullptr);
    // Asked again after the clear, the pages come from the workers; a page still queued when
    // asked is left to the caller, so wait until both have been started.
    ahead.Prepare({{first, 1 << 20}, {second, 1 << 20}});
    std::unique_ptr<CPageImage> a, b;
    for (int tries = 0; tries < 200 && !a; ++tries) {
        a = ahead.Take(first).image;
        if (!a) {
            ahead.Prepare({{first, 1 << 20}, {second, 1 << 20}});
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Width(), 612);
}

TEST(ReadAhead, ThreadCountFromTheEnvironment)
{
    const int byDefault = [] {
        const char* old = std::getenv("TESSALINE_THREADS");
        const std::string kept = old ? old : "";
        unsetenv("TESSALINE_THREADS");
        const int count = CReadAhead::ThreadCount();
        if (old)
            setenv("TESSALINE_THREADS", kept.c_str(), 1);
        return count;
    }();
    EXPECT_GE(byDefault, 1);
    EXPECT_LE(byDefault, 8);
    const struct {
        const char* text;
        int threads;
    } cases[] = {{"1", 1}, {"3", 3}, {"12", 12}, {"1000", 64}, {"0", byDefault}, {"-2", byDefault},
                 {"four", byDefault}, {"4x", byDefault}, {"", byDefault}};
    for (const auto& c : cases) {
        const char* old = std::getenv("TESSALINE_THREADS");
        const std::string kept = old ? old : "";
        setenv("TESSALINE_THREADS", c.text, 1);
        EXPECT_EQ(CReadAhead::ThreadCount(), c.threads) << '"' << c.text << '"';
        EXPECT_EQ(CReadAhead::DefaultWorkers(), c.threads - 1) << '"' << c.text << '"';
        if (old)
            setenv("TESSALINE_THREADS", kept.c_str(), 1);
        else
            unsetenv("TESSALINE_THREADS");
    }
}

TEST(ReadAhead, ADifferentFileUnderTheSameNameIsNotRenderedAhead)
{
    TempFolder folder;
    const std::string path = folder.Path("doc.pdf");
    std::filesystem::copy_file(Fixture("six.pdf"), path);
    CReadAhead ahead(path, nullptr, nullptr, 1);
    std::filesystem::remove(path);
    std::filesystem::copy_file(Fixture("five.pdf"), path);
    ahead.Prepare({{RenderRequest{1, 100, 72, 72, 1}, 1 << 20}});
    EXPECT_EQ(ahead.Take(RenderRequest{1, 100, 72, 72, 1}).image, nullptr);
}

TEST(PagePredictor, FollowsTheStepOfTheLastTwoCalls)
{
    struct Case {
        std::vector<int> asked;
        std::vector<int> next;
    } cases[] = {
        {{1}, {2, 3, 4}},          {{1, 2}, {3, 4, 5}},   {{5, 4}, {3, 2, 1}},
        {{1, 3}, {5, 7, 9}},       {{9, 10}, {}},         {{3, 3}, {4, 5, 6}},
        {{2, 1}, {}},              {{7, 1}, {}},          {{1, 2, 8}, {}},
    };
    for (const Case& c : cases) {
        CPagePredictor predictor;
        for (const int page : c.asked)
            predictor.Asked(page);
        std::string label;
        for (const int page : c.asked)
            label += std::to_string(page) + " ";
        EXPECT_EQ(predictor.Next(3, 10), c.next) << label;
    }
}

}  // namespace
