/*
 * Feeds page-range texts to CPageRange and checks the pages it hands out, its count and the error
 * text it keeps. Parse takes the text, the number of pages in the document and a flag that is true
 * where repeated pages are to be kept. After it, GetCount tells how many pages Next will give, and
 * Next returns 0 once they are used up. The table tests build a new object for each case, while
 * the last test reuses one object to check that a Parse drops what the one before it left.
 */
#include "app/core/page_range.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<int> Pages(CPageRange& range)
{
    std::vector<int> pages;
    // Read before the first Next, so the loop does not depend on whether the count changes while
    // pages are taken.
    const int count = range.GetCount();
    for (int i = 0; i < count; ++i)
        pages.push_back(range.Next());
    EXPECT_EQ(range.Next(), 0) << "the list ends after GetCount pages";
    return pages;
}

}  // namespace

TEST(PageRange, TextsOnATenPageDocument)
{
    struct Case { const char* text; std::vector<int> pages; };
    // Numbers outside the document are pulled to its ends: of 10 pages, "25" gives 10, "0" gives
    // 1, and "12-15" becomes 10 alone. A missing start means 1 and a missing end means 10. A
    // reversed range such as "7-3" is accepted but yields no page, and empty items between commas
    // are skipped.
    const Case cases[] = {
        {"1,3,5-7,-5,9-", {1, 3, 5, 6, 7, 1, 2, 3, 4, 5, 9, 10}},
        {"0", {1}},
        {"25", {10}},
        {"8-25", {8, 9, 10}},
        {"-0", {1}},
        {"-12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"0-", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"11-", {10}},
        {"12-15", {10}},
        {"7-3", {}},
        {"7-3,2", {2}},
        {" 4 , 6 ", {4, 6}},
        {"1,,3", {1, 3}},
        {",2,", {2}},
        {"3,3", {3, 3}},
        {"99999999999999", {10}},
        {"0-0", {1}},
    };
    for (const auto& c : cases) {
        CPageRange range;
        ASSERT_TRUE(range.Parse(c.text, 10, true)) << c.text << ": " << range.GetError();
        EXPECT_EQ(range.GetCount(), static_cast<int>(c.pages.size())) << c.text;
        EXPECT_EQ(Pages(range), c.pages) << c.text;
    }
}

TEST(PageRange, ErrorsQuoteTheToken)
{
    struct Case { std::string text; std::string error; };
    // The quoted item has lost its outer spaces, so a blank item shows as ''. A text of commas
    // alone is quoted whole. The 52-digit item marks the length limit together with the 51-byte
    // one after the loop.
    const Case cases[] = {
        {"", "Invalid custom pages range!"},
        {",,", "Analysis syntax error,near by ',,'"},
        {"1,x", "Analysis syntax error,near by 'x'"},
        {"1,   ,3", "Analysis syntax error,near by ''"},
        {"   ", "Analysis syntax error,near by ''"},
        {"-", "Analysis syntax error,near by '-'"},
        {"1-2-3", "Analysis syntax error,near by '1-2-3'"},
        {"2.5", "Analysis syntax error,near by '2.5'"},
        {"1 2", "Analysis syntax error,near by '1 2'"},
        {"--3", "Analysis syntax error,near by '--3'"},
        {"3--", "Analysis syntax error,near by '3--'"},
        {"+3", "Analysis syntax error,near by '+3'"},
        {std::string(52, '1'), "Analysis syntax error,near by '" + std::string(52, '1') + "'"},
    };
    for (const auto& c : cases) {
        CPageRange range;
        EXPECT_FALSE(range.Parse(c.text, 10, true)) << c.text;
        EXPECT_EQ(range.GetError(), c.error) << c.text;
        // A refused text leaves nothing behind: "1,x" must not hand out the 1 that stood before
        // the error.
        EXPECT_EQ(range.GetCount(), 0) << c.text;
        EXPECT_EQ(range.Next(), 0) << c.text;
    }
    CPageRange longest;
    EXPECT_TRUE(longest.Parse(std::string(50, '0') + "5", 10, true)) << "a 51-byte token is still one";
}

TEST(PageRange, ErrorTextsStayBounded)
{
    CPageRange range;
    // Quoting all thousand commas would exceed kMaxError, so the cut has to fall inside the quoted
    // part and the closing quote must still follow it.
    EXPECT_FALSE(range.Parse(std::string(1000, ','), 10, true));
    EXPECT_LE(range.GetError().size(), CPageRange::kMaxError);
    EXPECT_EQ(range.GetError().rfind("Analysis syntax error,near by ',,,", 0), 0u);
    EXPECT_EQ(range.GetError().back(), '\'');
}

TEST(PageRange, MarkedDuplicatesAppearOnce)
{
    struct Case { const char* text; std::vector<int> pages; };
    // A page keeps the place where it is first named, and later mentions drop out: in "5-7,-5,9-"
    // the second item gives just 1 to 4, because 5 has already been given. Nothing is sorted.
    const Case cases[] = {
        {"1-3,2", {1, 2, 3}},
        {"3,3", {3}},
        {"5-7,-5,9-", {5, 6, 7, 1, 2, 3, 4, 9, 10}},
        {"1-10,2-4", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const auto& c : cases) {
        CPageRange range;
        ASSERT_TRUE(range.Parse(c.text, 10, false)) << c.text;
        EXPECT_EQ(range.GetCount(), static_cast<int>(c.pages.size())) << c.text;
        EXPECT_EQ(Pages(range), c.pages) << c.text;
    }
}

TEST(PageRange, HugeDocumentsCostNoMemory)
{
    // The pages are handed out one by one; even the largest count is fine.
    CPageRange range;
    ASSERT_TRUE(range.Parse("1-,1-", 2147483647, true));
    // Both items together name 4294967294 pages, more than an int holds, so the count stops at the
    // largest int.
    EXPECT_EQ(range.GetCount(), 2147483647) << "the count saturates";
    EXPECT_EQ(range.Next(), 1);
    EXPECT_EQ(range.Next(), 2);

    CPageRange last;
    // Stepping an int past this page would overflow; the page must come once and be followed by 0.
    ASSERT_TRUE(last.Parse("2147483647-", 2147483647, true));
    EXPECT_EQ(last.GetCount(), 1);
    EXPECT_EQ(last.Next(), 2147483647);
    EXPECT_EQ(last.Next(), 0);
}

TEST(PageRange, AParseStartsAfresh)
{
    CPageRange range;
    ASSERT_TRUE(range.Parse("1-3", 10, true));
    // Takes one page of three, so that both a position and unread pages are there for the failing
    // Parse to drop.
    EXPECT_EQ(range.Next(), 1);
    EXPECT_FALSE(range.Parse("x", 10, true));
    EXPECT_EQ(range.GetCount(), 0);
    EXPECT_EQ(range.Next(), 0);
    ASSERT_TRUE(range.Parse("4", 10, true));
    EXPECT_EQ(range.GetError(), "");
    EXPECT_EQ(range.Next(), 4);
}
