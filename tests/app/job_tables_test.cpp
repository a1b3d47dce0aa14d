#include "tests/app/job_test_support.h"
#include "app/core/type_extensions.h"

#include <gtest/gtest.h>

namespace {

TEST(JobTables, ColourTextsGiveDepthAndGrey)
{
    const struct {
        const char* text;
        int depth;
        bool grey;
    } cases[] = {
        {"High Color (24bits)", 24, false},   {"256 Colorized (8bits)", 8, false},
        {"256 Grayscale (8bits)", 8, true},   {"16 Colorized (4bits)", 4, false},
        {"16 Grayscale (4bits)", 4, true},    {"2 black/white (1bits)", 1, false},
        {"256 GRAYSCALE (8BITS)", 8, true},   {"16 COLORIZED (4BITS)", 4, false},
        {"16 grayscale (4bits)", 4, true},    {"2 BLACK/WHITE (1BITS)", 1, false},
        {"Sepia (8bits)", 24, false},         {"", 24, false},
        {"256 Grayscale (8bits) ", 24, false},
    };
    for (const auto& c : cases) {
        const ColorChoice choice = ColorChoiceOf(c.text);
        EXPECT_EQ(choice.depth, c.depth) << '"' << c.text << '"';
        EXPECT_EQ(choice.grey, c.grey) << '"' << c.text << '"';
    }
}

TEST(JobTables, TypeExtensionsOfAllTypes)
{
    const char* const expected[52] = {
        ".bmp",  ".gif", ".jpg",  ".png",   ".ico",  ".tif",   ".tga",  ".pcx", ".wbmp", ".wmf",  ".j2k",
        ".j2c",  ".pgx", ".pnm",  ".ras",   ".jbg",  ".mng",   ".ska",  ".dcx", ".emf",  ".psd",  ".fits",
        ".xpm",  ".xbm", ".viff", ".pcl",   ".ps",   ".eps",   ".ps2",  ".eps2", ".ps3", ".eps3", ".pdb",
        ".art",  ".jng", ".palm", ".sgi",   ".vicar", ".sun",  ".ptif", ".ppm", ".pgm",  ".pbm",  ".pam",
        ".pict", ".pcd", ".epsf", ".mat",   ".fax",  ".dpx",   ".dib",  ".avs",
    };
    for (int type = 0; type < 52; ++type) {
        std::string ext;
        GetTypeExtension(TypeIndex{type}, ext);
        EXPECT_EQ(ext, expected[type]) << "type " << type;
    }
    for (int type : {-1, 52, 1000}) {
        std::string ext = "unchanged";
        GetTypeExtension(TypeIndex{type}, ext);
        EXPECT_EQ(ext, "unchanged") << "type " << type;
    }
}

TEST(JobTables, EngineExtensionsAreWhatTheEngineWrites)
{
    EXPECT_EQ(GetEngineExtension(TypeIndex{5}), ".tif");
    EXPECT_EQ(GetEngineExtension(TypeIndex{10}), ".jp2");
    EXPECT_EQ(GetEngineExtension(TypeIndex{11}), ".jpc");
    EXPECT_EQ(GetEngineExtension(TypeIndex{37}), ".VICAR");
    EXPECT_EQ(GetEngineExtension(TypeIndex{51}), ".avs");
    EXPECT_EQ(GetEngineExtension(TypeIndex{52}), ".bmp");
}

TEST(JobTables, SaveDialogFilters)
{
    const struct {
        int type;
        const char* filter;
    } cases[] = {
        {0, "BMP File(*.bmp)|*.bmp||"},   {2, "JPEG File(*.jpg)|*.jpg||"},  {5, "TIFF File(*.tif)|*.tif||"},
        {10, "JP2 File(*.j2k)|*.j2k||"},  {11, "JPC File(*.j2c)|*.j2c||"},  {19, "WMD File(*.emf)|*.emf||"},
        {37, "VICAR File(*.vicar)|*.vicar||"}, {8, "WBMP File(*.wbmp)|*.wbmp||"},
        {51, "AVS File(*.avs)|*.avs||"},  {52, ""},                         {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSaveFilter(TypeIndex{c.type}), c.filter) << "type " << c.type;
}

TEST(JobTables, StateTexts)
{
    EXPECT_STREQ(JobStateText(JOB_COMPLETED), "Completed");
    EXPECT_STREQ(JobStateText(JOB_PATH_TOO_LONG), "Path too long");
    EXPECT_STREQ(JobStateText(JOB_ABORTED), "Aborted");
    EXPECT_STREQ(JobStateText(JOB_FAILED), "Failed");
    for (int value : {0, 1, 99, 101, -1, -4, -6})
        EXPECT_EQ(JobStateText(value), nullptr) << value;
}

TEST(JobTables, CurrentTimeText)
{
    jobtest::FixedClock clock;
    EXPECT_EQ(FormatCurrentTime(clock), "2024/03/05 9:07:02");
    clock.now = jobtest::Utc(2025, 12, 31, 23, 59, 59);
    EXPECT_EQ(FormatCurrentTime(clock), "2025/12/31 23:59:59");
    clock.now = jobtest::Utc(2026, 1, 1, 0, 0, 0);
    EXPECT_EQ(FormatCurrentTime(clock), "2026/01/01 0:00:00");
}

TEST(JobTables, CustomPagesKeepOrderAndDuplicates)
{
    std::vector<int> pages{9};
    ParseCustomPages("1,3,5-7,-5,9-", 10, true, pages);
    EXPECT_EQ(pages, (std::vector<int>{9, 1, 3, 5, 6, 7, 1, 2, 3, 4, 5, 9, 10}));
    pages.clear();
    ParseCustomPages("1-3,2", 10, false, pages);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3}));
    for (const char* bad : {"", "1,x", "7-3", ",,"}) {
        pages.clear();
        ParseCustomPages(bad, 10, true, pages);
        EXPECT_TRUE(pages.empty()) << '"' << bad << '"';
    }
}

}  // namespace
