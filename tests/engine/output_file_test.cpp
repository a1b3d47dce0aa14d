// Output files under faults: a full disk, a process killed while it writes,
// two processes writing one multi-page name, links planted at the output name.
// The writers build each file apart and give it its name only when it is whole.
#include "engine/pdfconv.h"
#include "engine/image_writer.h"
#include "engine/writer_output.h"
#include "tests/engine/session_support.h"
#include "tests/imaging/page_image_builder.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using session_test::Fixture;
using session_test::ScopedTmpdir;
using session_test::TempFolder;

// Starts body in a child process.
pid_t StartChild(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body() & 0xff);
    return pid;
}

// The child's exit status, or 128 + the signal that ended it.
int WaitChild(pid_t pid)
{
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int InChild(const std::function<int()>& body) { return WaitChild(StartChild(body)); }

// Writes after limit bytes fail in this process; with raise, the process is
// killed by SIGXFSZ instead (without a core file).
void LimitFileSize(rlim_t limit, bool raise)
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    const rlimit small{limit, limit};
    setrlimit(RLIMIT_FSIZE, &small);
    std::signal(SIGXFSZ, raise ? SIG_DFL : SIG_IGN);
}

struct Job {
    const char* label;
    int format = PCFMT_BMP;
    bool multipage = false;
    bool plate = false;
    bool external = false;
    const char* fixture = "image.pdf";
    std::string name = "page";  // multi-page files take it as their base name
    rlim_t diskLeft = 1024;     // bytes a file may take on a full disk
};

int (*g_cancelQuery)() = nullptr;
int CancelQuery() { return g_cancelQuery ? g_cancelQuery() : 0; }
void CancelNotify(int) {}

// Converts every page of the job's fixture into folder: 0, or the negated
// first result that was not PC_OK (the page calls', then the close's).
int Convert(const std::string& folder, const Job& job)
{
    if (job.external && PdfConv_LoadExternalEngine() != 1)
        return 99;
    const int handle = PdfConv_Open(Fixture(job.fixture).c_str(), nullptr, nullptr);
    if (handle < 1)
        return 98;
    PdfConv_SetOption(handle, PCOPT_OUTPUT_FOLDER, folder.c_str(), 0, nullptr);
    PdfConv_SetOption(handle, PCOPT_FORMAT, nullptr, job.format, nullptr);
    PdfConv_SetOption(handle, PCOPT_DPI_X, nullptr, 72, nullptr);
    PdfConv_SetOption(handle, PCOPT_DPI_Y, nullptr, 72, nullptr);
    PdfConv_SetOption(handle, PCOPT_CANCEL_NOTIFY, nullptr, reinterpret_cast<intptr_t>(&CancelNotify), nullptr);
    PdfConv_SetOption(handle, PCOPT_CANCEL_QUERY, nullptr, reinterpret_cast<intptr_t>(&CancelQuery), nullptr);
    if (job.multipage) {
        PdfConv_SetOption(handle, PCOPT_MULTIPAGE, nullptr, 1, nullptr);
        PdfConv_SetOption(handle, PCOPT_BASE_NAME, job.name.c_str(), 0, nullptr);
    }
    if (job.plate) {
        PdfConv_SetOption(handle, PCOPT_SEPARATION_PLATE, nullptr, 1, nullptr);
        PdfConv_SetColourShift(handle, 0, 255, 255);
    }
    int first = PC_OK;
    const int pages = PdfConv_PageCount(handle);
    for (int page = 1; page <= pages; ++page) {
        const int result = job.multipage ? PdfConv_ConvertPage(handle, page)
                                         : PdfConv_ConvertPageTo(handle, page, job.name.c_str());
        if (first == PC_OK)
            first = result;
    }
    const int closed = PdfConv_Close(handle);
    if (first == PC_OK)
        first = closed;
    if (job.external)
        PdfConv_FreeExternalEngine();
    return first == PC_OK ? 0 : -first;
}

int TiffPages(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return 0;
    const int pages = TIFFNumberOfDirectories(tif);
    TIFFClose(tif);
    return pages;
}

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(Out());
        std::filesystem::create_directories(m_folder.Path("tmp"));
        m_tmpdir.emplace(m_folder.Path("tmp"));
    }
    std::string Out(const std::string& name = "") const { return m_folder.Path("out") + "/" + name; }
    std::string Outside(const std::string& name) const { return m_folder.Path(name); }
    std::string OutListing() const { return m_folder.Listing("out"); }
    std::string TempListing() const { return m_folder.Listing("tmp"); }

    TempFolder m_folder;
    std::optional<ScopedTmpdir> m_tmpdir;
};

// Every writer family on a disk that fills up: the page fails with the write
// error, and neither the file nor its temporary is left.
TEST_F(OutputFileTest, AFullDiskLeavesNoFileAndNoTemporary)
{
    const Job jobs[] = {
        {"BMP", PCFMT_BMP},
        {"PNG", PCFMT_PNG},
        {"JPEG", PCFMT_JPG},
        {"TIFF", PCFMT_TIF},
        {"multi-page TIFF", PCFMT_TIF, true},
        {"separation plate", PCFMT_TIF, false, true},
        {"EMF", PCFMT_EMF},
        {"WMF", PCFMT_WMF},
        // Room for the page's TIFF that the library reads, not for what it writes.
        {"external library", PCFMT_PS, false, false, true, "image.pdf", "page", 256 * 1024},
    };
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.label);
        const int status = InChild([&] {
            LimitFileSize(job.diskLeft, false);
            return Convert(Out(), job);
        });
        EXPECT_EQ(status, -PCERR_WRITE_FAILED);
        EXPECT_EQ(OutListing(), "");
        EXPECT_EQ(TempListing(), "");
    }
}

// A process killed while it writes a page, or between the pages of a
// multi-page file, leaves nothing under the final name.
TEST_F(OutputFileTest, AKilledConversionLeavesNothingBehind)
{
    EXPECT_EQ(InChild([&] {
                  LimitFileSize(1024, true);
                  return Convert(Out(), {"BMP", PCFMT_BMP});
              }),
              128 + SIGXFSZ);
    EXPECT_EQ(OutListing(), "");

    EXPECT_EQ(InChild([&] {
                  static int pagesDone = 0;
                  g_cancelQuery = [] {
                      if (++pagesDone == 2)
                          raise(SIGKILL);
                      return 0;
                  };
                  return Convert(Out(), {"multi-page TIFF", PCFMT_TIF, true, false, false, "six.pdf", "book"});
              }),
              128 + SIGKILL);
    EXPECT_EQ(OutListing(), "");
    EXPECT_EQ(TempListing(), "");
}

// A page large enough to be spilled to the temporary folder, killed while its
// file is written: neither the spill nor the file is left.
TEST_F(OutputFileTest, AKilledLargePageLeavesNoSpill)
{
    const int side = 9500;
    const int status = InChild([&] {
        const int64_t size = 54 + imaging::DibStride(side, 24) * side;
        uint8_t* block = static_cast<uint8_t*>(std::calloc(size, 1));
        if (!block)
            return 97;
        testkit::WritePageHeader(block, side, side);
        CImageWriter writer;
        writer.Configure(side, side, 24, 0, PCFMT_BMP, block, size, 0, 0);
        if (writer.SpillFd() < 0)
            return 96;
        LimitFileSize(1 << 20, true);
        writer.Write(Out("large.bmp").c_str());
        return 0;
    });
    EXPECT_EQ(status, 128 + SIGXFSZ);
    EXPECT_EQ(OutListing(), "");
    EXPECT_EQ(TempListing(), "");
}

// Two processes building one multi-page name at once: both succeed, and the
// file that is left is one of theirs, whole.
TEST_F(OutputFileTest, TwoWritersOfOneMultipageNameLeaveAWholeFile)
{
    for (int round = 0; round < 3; ++round) {
        std::filesystem::remove(Out("book.tif"));
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        auto writer = [&](const char* fixture) {
            return StartChild([&] {
                ::close(gate[1]);
                char byte;
                (void)!::read(gate[0], &byte, 1);  // both start together
                return Convert(Out(), {"multi-page TIFF", PCFMT_TIF, true, false, false, fixture, "book"});
            });
        };
        const pid_t five = writer("five.pdf");
        const pid_t six = writer("six.pdf");
        ::close(gate[0]);
        ::close(gate[1]);
        EXPECT_EQ(WaitChild(five), 0);
        EXPECT_EQ(WaitChild(six), 0);
        const int pages = TiffPages(Out("book.tif"));
        EXPECT_TRUE(pages == 5 || pages == 6) << pages;
        EXPECT_EQ(OutListing(), "book.tif");
    }
}

// A multi-page file that cannot take its name (a folder is in the way) fails
// when the session closes, and its pages go with it.
TEST_F(OutputFileTest, AMultipageFileThatCannotTakeItsNameFailsOnClose)
{
    std::filesystem::create_directories(Out("book.tif/inside"));
    EXPECT_EQ(Convert(Out(), {"multi-page TIFF", PCFMT_TIF, true, false, false, "five.pdf", "book"}),
              -PCERR_WRITE_FAILED);
    EXPECT_EQ(OutListing(), "book.tif");
    EXPECT_EQ(TempListing(), "");
}

// A link planted at the output name is replaced, not written through: its
// target stays as it was, and a dangling link creates nothing elsewhere.
TEST_F(OutputFileTest, ALinkAtTheOutputNameIsReplacedNotFollowed)
{
    const Job jobs[] = {
        {"BMP", PCFMT_BMP},
        {"TIFF", PCFMT_TIF},
        {"multi-page TIFF", PCFMT_TIF, true},
        {"EMF", PCFMT_EMF},
        {"WMF", PCFMT_WMF},
    };
    std::ofstream(Outside("victim")) << "keep";
    for (const Job& base : jobs) {
        SCOPED_TRACE(base.label);
        char ext[8];
        GetFormatExtension(base.format, ext);
        for (const char* target : {"victim", "nowhere"}) {
            Job job = base;
            job.fixture = "text.pdf";
            job.name = std::string("linked-") + target;
            const std::string planted = Out(job.name + "." + ext);
            std::filesystem::remove(planted);
            std::filesystem::create_symlink(Outside(target), planted);
            EXPECT_EQ(Convert(Out(), job), 0);
            EXPECT_FALSE(std::filesystem::is_symlink(planted));
            EXPECT_TRUE(std::filesystem::is_regular_file(planted));
            EXPECT_GT(std::filesystem::file_size(planted), 4u);
        }
        std::ifstream victim(Outside("victim"));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
        EXPECT_FALSE(std::filesystem::exists(Outside("nowhere")));
    }
}

// The file apart: the usual permissions, never visible under the final name
// before Commit, gone after Discard.
TEST_F(OutputFileTest, TheFileApartTakesItsNameOnlyOnCommit)
{
    const mode_t oldMask = umask(027);
    for (const auto kind : {COutputFile::Kind::InProcess, COutputFile::Kind::Named}) {
        const std::string path = Out("page.tif");
        {
            COutputFile file;
            ASSERT_TRUE(file.Create(path, kind));
            std::ofstream(file.WritePath()) << "whole";
            EXPECT_FALSE(std::filesystem::exists(path));
            if (kind == COutputFile::Kind::Named) {
                // Beside the final name, hidden, with its extension.
                EXPECT_EQ(file.WritePath().rfind(Out(".page~"), 0), 0u) << file.WritePath();
                EXPECT_EQ(file.WritePath().substr(file.WritePath().size() - 4), ".tif");
            }
            ASSERT_TRUE(file.Commit());
        }
        struct stat st{};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(OutListing(), "page.tif");
        {
            COutputFile file;
            ASSERT_TRUE(file.Create(path, kind));
            std::ofstream(file.WritePath()) << "half";
        }
        std::ifstream kept(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "whole");
        EXPECT_EQ(OutListing(), "page.tif");
        std::filesystem::remove(path);
    }
    umask(oldMask);
    COutputFile missing;
    EXPECT_FALSE(missing.Create(Out("no/such/folder/page.tif")));
}

}  // namespace
