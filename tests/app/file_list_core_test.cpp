// The file list's window-free pieces: row plans, the PDF folder walk, the
// page count with its password retries, the row texts and the name preview.
#include "app/core/file_list_rows.h"
#include "app/core/file_list_texts.h"
#include "app/core/pdf_folder_walk.h"
#include "app/core/pdf_open.h"
#include "tests/app/job_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace jobtest;

std::string Join(const std::vector<int>& values)
{
    std::string text;
    for (int v : values)
        text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
}

TEST(FileListRows, MovesKeepSelectedRowsTogetherAndStopAtTheEdges)
{
    const struct {
        bool up;
        int rows;
        std::vector<int> selected;
        const char* order;  // empty: nothing moves
        const char* after;
    } cases[] = {
        {true, 5, {2, 3}, "0,2,3,1,4", "1,2"},
        {true, 5, {1, 3}, "1,0,3,2,4", "0,2"},
        {true, 5, {0, 3}, "", ""},  // row 0 among them: nothing, not even row 3
        {true, 5, {4}, "0,1,2,4,3", "3"},
        {true, 5, {}, "", ""},
        {false, 5, {1, 2}, "0,3,1,2,4", "2,3"},
        {false, 5, {1, 4}, "", ""},  // the last row among them
        {false, 5, {0}, "1,0,2,3,4", "1"},
        {false, 1, {0}, "", ""},
    };
    for (const auto& c : cases) {
        const auto move = c.up ? PlanMoveUp(c.rows, c.selected) : PlanMoveDown(c.rows, c.selected);
        const std::string name = std::string(c.up ? "Up " : "Down ") + Join(c.selected);
        if (*c.order == 0) {
            EXPECT_FALSE(move) << name;
            continue;
        }
        ASSERT_TRUE(move) << name;
        EXPECT_EQ(Join(move->order), c.order) << name;
        EXPECT_EQ(Join(move->selected), c.after) << name;
    }
}

TEST(FileListRows, AppliedPlansMoveAndRemoveTheRecords)
{
    std::vector<std::string> rows{"a", "b", "c", "d"};
    ApplyRowOrder(rows, PlanMoveUp(4, {2, 3})->order);
    EXPECT_EQ(rows, (std::vector<std::string>{"a", "c", "d", "b"}));
    RemoveRows(rows, {0, 2});
    EXPECT_EQ(rows, (std::vector<std::string>{"c", "b"}));
}

TEST(FileListRows, RemoveAsksOnlyForTwoOrMoreRows)
{
    std::vector<std::string> asked;
    bool answer = false;
    const ConfirmQuestion confirm = [&](const std::string& q) {
        asked.push_back(q);
        return answer;
    };

    auto one = PlanRemove(10, {4}, confirm);
    ASSERT_TRUE(one);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(one->selectAfter, 3);

    EXPECT_FALSE(PlanRemove(10, {3, 5}, confirm));  // No keeps everything
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Are you sure to delete selected item(s)?");

    answer = true;
    auto two = PlanRemove(10, {3, 5}, confirm);
    ASSERT_TRUE(two);
    EXPECT_EQ(Join(two->rows), "3,5");
    EXPECT_EQ(two->selectAfter, 2);

    EXPECT_EQ(PlanRemove(10, {0}, confirm)->selectAfter, 0);
    EXPECT_EQ(PlanRemove(2, {0, 1}, confirm)->selectAfter, -1);  // none left
    EXPECT_FALSE(PlanRemove(10, {}, confirm));
}

TEST(FileListRows, ClearAllAsksWhenThereAreRows)
{
    int asks = 0;
    std::string question;
    auto answering = [&](bool answer) {
        return [&, answer](const std::string& q) {
            ++asks;
            question = q;
            return answer;
        };
    };
    EXPECT_TRUE(ConfirmClearAll(3, answering(true)));
    EXPECT_EQ(question, "Are you sure to clear all items?");
    EXPECT_FALSE(ConfirmClearAll(3, answering(false)));
    EXPECT_FALSE(ConfirmClearAll(0, answering(true)));
    EXPECT_EQ(asks, 2);
}

TEST(PdfFolderWalk, FindsPdfsByNameDepthFirstWithoutFollowingLoops)
{
    const std::string root = NewFolder("walk");
    for (const char* name : {"b.pdf", "A.PDF", "c.pdf.txt", "notes.txt", ".pdf"})
        WriteFile(root + name);
    mkdir((root + "sub").c_str(), 0700);
    mkdir((root + "sub/deeper").c_str(), 0700);
    WriteFile(root + "sub/z.Pdf");
    WriteFile(root + "sub/deeper/d.pdf");
    mkdir((root + "folder.pdf").c_str(), 0700);  // a folder with a PDF's name is no file
    ASSERT_EQ(symlink(root.c_str(), (root + "sub/loop").c_str()), 0);

    EXPECT_EQ(FindPdfFiles(root, false), (std::vector<std::string>{root + "A.PDF", root + "b.pdf"}));
    EXPECT_EQ(FindPdfFiles(root, true),
              (std::vector<std::string>{root + "A.PDF", root + "b.pdf", root + "sub/z.Pdf", root + "sub/deeper/d.pdf"}));
    // The caller's folder may lack its slash.
    EXPECT_EQ(FindPdfFiles(root + "sub", false), (std::vector<std::string>{root + "sub/z.Pdf"}));
    EXPECT_TRUE(FindPdfFiles(root + "missing/", true).empty());
}

TEST(PageCount, UsesThePasswordRetriesAndClosesTheSession)
{
    const struct {
        std::vector<int> opens;
        int count;
        size_t calls;
    } cases[] = {
        {{7}, 6, 2},            // open, close
        {{-4, -4, 7}, 6, 4},    // third try as user password
        {{-4, -4, -4}, -4, 3},  // "Restricted"
        {{-3}, -3, 1},
    };
    for (const auto& c : cases) {
        FakeEngine engine;
        engine.openResults = c.opens;
        EXPECT_EQ(CountPages(engine, "/x.pdf", "pw"), c.count) << Join(c.opens);
        EXPECT_EQ(engine.calls.size(), c.calls) << Join(c.opens);
        if (c.opens.size() == 3) {
            EXPECT_EQ(engine.calls[2], "Open null pw");
        }
    }
}

ConversionOptions Row(int pages, int selPages = kPagesAll)
{
    ConversionOptions record = TiffRecord();
    record.path = "/docs/report.pdf";
    record.pageCount = pages;
    record.selPages = selPages;
    return record;
}

TEST(PreviewOutputNames, NamesTheFirstAndLastOutputFile)
{
    auto pattern = [](int pages, int counter, int selPages = kPagesAll) {
        ConversionOptions record = Row(pages, selPages);
        record.rename = 1;
        record.pattern = "$F####";
        record.counter = counter;
        return record;
    };
    auto custom = [](int pages, const char* range) {
        ConversionOptions record = Row(pages, kPagesCustom);
        record.pagecustom = range;
        return record;
    };
    auto multipage = [](ConversionOptions record) {
        record.multpage = 1;
        return record;
    };
    const struct {
        const char* name;
        ConversionOptions record;
        const char* preview;
    } cases[] = {
        {"all of 12", Row(12), "report0001~report0012.tif"},
        {"all of 1", Row(1), "report0001~report0001.tif"},
        {"even of 1", Row(1, kPagesEven), ""},
        {"even of 3", Row(3, kPagesEven), "report0001.tif"},
        {"even of 6", Row(6, kPagesEven), "report0001~report0003.tif"},
        {"odd of 3", Row(3, kPagesOdd), "report0001~report0002.tif"},
        {"odd of 4", Row(4, kPagesOdd), "report0001~report0002.tif"},
        {"first of 9", Row(9, kPagesFirst), "report0001.tif"},
        {"last of 9", Row(9, kPagesLast), "report0001.tif"},
        {"selection 6", Row(9, 6), ""},
        {"pattern counter 0", pattern(12, 0), "report0000~report0011.tif"},
        {"pattern counter 5", pattern(12, 5), "report0005~report0016.tif"},
        {"pattern one page", pattern(1, 5), "report0005.tif"},
        {"pattern first page", pattern(12, 5, kPagesFirst), "report0005.tif"},
        {"pattern last page", pattern(12, 5, kPagesLast), "report0005.tif"},
        {"pattern even of 1", pattern(1, 5, kPagesEven), ""},
        {"multi-page", multipage(Row(12, kPagesEven)), "report.tif"},
        {"multi-page over a pattern", multipage(pattern(12, 5)), "report.tif"},
        {"custom", custom(10, "1,3,5-7"), "report0001~report0005.tif"},
        {"custom duplicate", custom(10, "3,3"), "report0001~report0002.tif"},
        {"custom empty", custom(10, ""), ""},
        {"custom unparsable", custom(10, "x"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewOutputNames(c.record, ".tif"), c.preview) << c.name;

    // Multi-page only counts for TIFF; elsewhere the pages are numbered.
    EXPECT_EQ(PreviewOutputNames(multipage(Row(2)), ".png"), "report0001~report0002.png");
}

TEST(PreviewOutputNames, IsCutTo255Bytes)
{
    ConversionOptions record = Row(3);
    record.path = "/docs/" + std::string(300, 'n') + ".pdf";
    const std::string preview = PreviewOutputNames(record, ".tif");
    EXPECT_EQ(preview.size(), 255u);
    EXPECT_EQ(preview, std::string(255, 'n'));
}

TEST(FileListRowTexts, ShowTheCountTheRangeAndThePreview)
{
    ConversionOptions restricted = Row(-4);
    FileListRowTexts texts = MakeRowTexts(restricted, 5);
    EXPECT_EQ(texts.pages, "Restricted");
    EXPECT_EQ(texts.range, "All Pages");
    EXPECT_EQ(texts.imageFiles, "");

    ConversionOptions gone = Row(-2, kPagesCustom);
    gone.pagecustom = "1,3";
    texts = MakeRowTexts(gone, 5);
    EXPECT_EQ(texts.pages, "-2");
    EXPECT_EQ(texts.range, "1,3");
    EXPECT_EQ(texts.imageFiles, "");

    const char* ranges[] = {"All Pages", "Even Pages", "Odd Pages", "First Page", "Last Page"};
    for (int sel = 0; sel < 5; ++sel)
        EXPECT_EQ(MakeRowTexts(Row(4, sel), 5).range, ranges[sel]);
    EXPECT_FALSE(MakeRowTexts(Row(4, 9), 5).range);

    // The TIFF edition writes TIFF whatever type the record holds.
    ConversionOptions png = Row(2);
    png.type = 3;
    EXPECT_EQ(MakeRowTexts(png, 5).imageFiles, "report0001~report0002.tif");
    EXPECT_EQ(MakeRowTexts(png, 99).imageFiles, "report0001~report0002.png");
}

}  // namespace
