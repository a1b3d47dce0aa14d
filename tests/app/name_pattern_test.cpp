#include "tests/app/utc_time.h"
#include "app/core/name_pattern.h"
#include "tests/platform/scratch_home.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using apptest::Utc;

class NamePatternTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        folder = scratch::Root() + "/names/";
        mkdir(folder.c_str(), 0700);
    }

    std::string MakeFile(const std::string& name, off_t size)
    {
        const std::string path = folder + name;
        const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        EXPECT_GE(fd, 0) << path;
        EXPECT_EQ(ftruncate(fd, size), 0);
        close(fd);
        return path;
    }

    std::string Name(const std::string& path, const std::string& pattern, int number)
    {
        CNamePattern names([] { return Utc(2026, 3, 5, 23, 30, 0); });
        names.SetSource(path, pattern);
        return names.Expand(number);
    }

    std::string folder;
};

}  // namespace

TEST_F(NamePatternTest, PatternsOfAReport)
{
    const std::string report = MakeFile("report.pdf", 1500);
    struct Case { const char* pattern; int number; const char* name; };
    const Case cases[] = {
        {"", 7, "report0007"},
        {"$F####", 0, "report0000"},
        {"$F-##", 123, "report-123"},
        {"##_$F", 5, "05_report"},
        {"#a#", 3, "3a3"},
        {"$F###", -5, "report-05"},
        {"$N$O", 1, "report.pdf.pdf"},
        {"$S", 0, "1500"},
        {"$K", 0, "1KB"},
        {"$T", 0, "PDF File"},
        {"$U", 0, "202635"},
        {"$Y-$M-$D", 0, "2026-3-5"},
        {"$f$n", 0, "$f$n"},
        {"plain", 1, "plain"},
        {"plain", 2, "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Name(report, c.pattern, c.number), c.name) << "'" << c.pattern << "' with " << c.number;
}

TEST_F(NamePatternTest, ExpandLeavesThePatternForTheNextPage)
{
    CNamePattern names([] { return Utc(2026, 3, 5, 0, 0, 0); });
    names.SetSource(MakeFile("report.pdf", 10), "$F_###");
    EXPECT_EQ(names.Expand(1), "report_001");
    EXPECT_EQ(names.Expand(2), "report_002");
    EXPECT_EQ(names.Expand(1000), "report_1000");
}

TEST_F(NamePatternTest, TokensInTheFileNameItself)
{
    // Each token is replaced once; what a fact brings in meets only the later steps.
    EXPECT_EQ(Name(MakeFile("$F.pdf", 1), "$F####", 7), "$F0007");
    EXPECT_EQ(Name(MakeFile("$F.pdf", 1), "$N", 7), "$F.pdf");
    EXPECT_EQ(Name(MakeFile("x$Y.pdf", 1), "$F", 0), "x2026");
    EXPECT_EQ(Name(MakeFile("a#b.pdf", 1), "$F", 4), "a4b");
    EXPECT_EQ(Name(MakeFile("noext", 1), "$F|$O|$T", 0), "noext||File");
    EXPECT_EQ(Name(MakeFile("scan.TiFf.jpeg", 1), "$F $T", 0), "scan.TiFf JPEG File");
}

TEST_F(NamePatternTest, SizesInBytesAndKilobytes)
{
    struct Case { off_t size; const char* bytes; const char* kb; };
    const Case cases[] = {
        {0, "0", "0KB"},
        {1, "1", "1KB"},
        {1023, "1023", "1KB"},
        {1024, "1024", "1KB"},
        {2047, "2047", "1KB"},
        {2048, "2048", "2KB"},
        {5LL << 30, "5368709120", "5242880KB"},
    };
    for (const auto& c : cases) {
        const std::string path = MakeFile("size.pdf", c.size);
        EXPECT_EQ(Name(path, "$S", 0), c.bytes) << c.size;
        EXPECT_EQ(Name(path, "$K", 0), c.kb) << c.size;
    }
    unlink((folder + "size.pdf").c_str());
}

TEST_F(NamePatternTest, FileTimes)
{
    const std::string path = MakeFile("times.pdf", 3);
    const timespec times[2] = {{Utc(2025, 11, 2, 8, 4, 5), 0}, {Utc(2026, 1, 9, 14, 7, 9), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(Name(path, "$A", 0), "11-02-2025 8:04:05");
    EXPECT_EQ(Name(path, "$I", 0), "01-09-2026 14:07:09");
    EXPECT_TRUE(std::regex_match(Name(path, "$C", 0), std::regex(R"(\d\d-\d\d-\d{4} \d{1,2}:\d\d:\d\d)")))
        << Name(path, "$C", 0);

    setenv("TZ", "CET-1", 1);  // local times follow the zone; the date tokens stay UTC
    tzset();
    EXPECT_EQ(Name(path, "$I", 0), "01-09-2026 15:07:09");
    EXPECT_EQ(Name(path, "$U", 0), "202635");
}

TEST_F(NamePatternTest, AMissingFileHasZeroFacts)
{
    EXPECT_EQ(Name(folder + "gone.pdf", "$F $S $K $I", 0), "gone 0 0KB 01-01-1601 0:00:00");
}

TEST_F(NamePatternTest, NamesNeverLeaveTheOutputFolder)
{
    const std::string report = MakeFile("report.pdf", 1);
    struct Case { const char* pattern; const char* name; };
    const Case cases[] = {
        {"../$F", "report"},
        {"../../etc/passwd", "etcpasswd"},
        {"/abs/$F", "absreport"},
        {"....$F", "report"},
        {"..", ""},
        {"a/../b", "a..b"},
        {".hidden", ".hidden"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Name(report, c.pattern, 0), c.name) << c.pattern;
}

TEST_F(NamePatternTest, NamesAreBounded)
{
    const std::string report = MakeFile("report.pdf", 1);
    EXPECT_EQ(Name(report, std::string(300, 'x'), 0).size(), CNamePattern::kMaxName);
    EXPECT_EQ(Name(report, std::string(100, '$') + "N", 0).size(), 109u);
    std::string tokens;
    for (int i = 0; i < 30; ++i)
        tokens += "$N";
    EXPECT_EQ(Name(report, tokens, 0).size(), CNamePattern::kMaxName) << "facts can grow a name past the bound";
    // A cut never splits a character.
    std::string wide;
    for (int i = 0; i < 200; ++i)
        wide += "\xC3\xA9";
    const std::string cut = Name(report, wide, 0);
    EXPECT_EQ(cut.size(), 258u);
    EXPECT_EQ(cut.substr(cut.size() - 2), "\xC3\xA9");
}
