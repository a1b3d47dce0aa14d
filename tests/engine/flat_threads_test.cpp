// The flat interface on two threads at once, each on handles of its own, the way the program
// counts pages on one thread while a worker converts.
#include "engine/conversion_session.h"
#include "engine/pdfconv.h"
#include "tests/engine/session_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using session_test::Fixture;
using session_test::TempFolder;

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every handle the threads were given, to show that no two opens got the same one.
class HandleLog {
public:
    void Add(int handle)
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_handles.push_back(handle);
    }
    bool AllDistinct() const
    {
        return std::set<int>(m_handles.begin(), m_handles.end()).size() == m_handles.size();
    }

private:
    std::mutex m_lock;
    std::vector<int> m_handles;
};

// Opens pdf, counts it and converts every page into folder at 72 dpi; the page count.
int ConvertAll(const std::string& pdf, const std::string& folder, HandleLog* log = nullptr)
{
    fs::create_directories(folder);
    const int handle = PdfConv_Open(pdf.c_str(), nullptr, nullptr);
    EXPECT_GT(handle, 0) << pdf;
    if (handle <= 0)
        return 0;
    if (log)
        log->Add(handle);
    const int count = PdfConv_PageCount(handle);
    EXPECT_EQ(PdfConv_SetOption(handle, PCOPT_OUTPUT_FOLDER, folder.c_str(), 0, nullptr), PC_OK);
    EXPECT_EQ(PdfConv_SetOption(handle, PCOPT_DPI_X, nullptr, 72, nullptr), PC_OK);
    EXPECT_EQ(PdfConv_SetOption(handle, PCOPT_DPI_Y, nullptr, 72, nullptr), PC_OK);
    for (int page = 1; page <= count; ++page)
        EXPECT_EQ(PdfConv_ConvertPage(handle, page), PC_OK) << pdf << " page " << page;
    EXPECT_EQ(PdfConv_Close(handle), PC_OK);
    return count;
}

// The files of folder by name.
std::vector<fs::path> FilesOf(const std::string& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(FlatThreads, TwoThreadsOpenCountAndConvertOnHandlesOfTheirOwn)
{
    const TempFolder out;
    const std::string pdfs[2] = {Fixture("five.pdf"), Fixture("vector.pdf")};
    int counts[2] = {};
    for (int i = 0; i < 2; ++i)
        counts[i] = ConvertAll(pdfs[i], out.Path("alone" + std::to_string(i)));
    ASSERT_EQ(counts[0], 5);
    ASSERT_GT(counts[1], 0);

    constexpr int kRounds = 3;
    HandleLog handles;
    auto run = [&](int i) {
        for (int round = 0; round < kRounds; ++round) {
            const std::string folder = out.Path("together" + std::to_string(i) + "-" + std::to_string(round));
            EXPECT_EQ(ConvertAll(pdfs[i], folder, &handles), counts[i]);
            // A count of the other document on a handle of its own, while the other thread converts.
            const int other = PdfConv_Open(pdfs[1 - i].c_str(), nullptr, nullptr);
            handles.Add(other);
            EXPECT_EQ(PdfConv_PageCount(other), counts[1 - i]);
            EXPECT_EQ(PdfConv_Close(other), PC_OK);
        }
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    first.join();
    second.join();

    EXPECT_TRUE(handles.AllDistinct());
    EXPECT_EQ(OpenSessionCount(), 0);
    // The pages come out as they do on one thread.
    for (int i = 0; i < 2; ++i) {
        const std::vector<fs::path> alone = FilesOf(out.Path("alone" + std::to_string(i)));
        ASSERT_EQ(alone.size(), static_cast<size_t>(counts[i]));
        for (int round = 0; round < kRounds; ++round) {
            const std::vector<fs::path> together =
                FilesOf(out.Path("together" + std::to_string(i) + "-" + std::to_string(round)));
            ASSERT_EQ(together.size(), alone.size());
            for (size_t f = 0; f < alone.size(); ++f) {
                EXPECT_EQ(together[f].filename(), alone[f].filename());
                EXPECT_TRUE(Contents(together[f]) == Contents(alone[f])) << together[f];
            }
        }
    }
}

// A handle closed on one thread while another thread is converting on it: the page call ends
// first, and the handle is gone for every later call.
TEST(FlatThreads, CloseWaitsForTheCallRunningOnItsHandle)
{
    const TempFolder out;
    const int handle = PdfConv_Open(Fixture("five.pdf").c_str(), nullptr, nullptr);
    ASSERT_GT(handle, 0);
    PdfConv_SetOption(handle, PCOPT_OUTPUT_FOLDER, out.Path().c_str(), 0, nullptr);
    std::vector<int> results;
    std::atomic<bool> started{false};
    std::thread worker([&] {
        for (int page = 1; page <= 5; ++page) {
            results.push_back(PdfConv_ConvertPage(handle, page));
            started = true;
        }
    });
    while (!started)
        std::this_thread::yield();
    EXPECT_EQ(PdfConv_Close(handle), PC_OK);
    worker.join();
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[0], PC_OK);
    // Each page either ran whole before the close or found the handle gone.
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_TRUE(results[i] == PC_OK || results[i] == PCERR_BAD_HANDLE) << i << ": " << results[i];
        if (i > 0 && results[i - 1] == PCERR_BAD_HANDLE) {
            EXPECT_EQ(results[i], PCERR_BAD_HANDLE);
        }
    }
    EXPECT_EQ(PdfConv_PageCount(handle), PCERR_BAD_HANDLE);
    EXPECT_EQ(OpenSessionCount(), 0);
}
