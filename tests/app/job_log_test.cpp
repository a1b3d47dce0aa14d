#include "tests/app/job_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace jobtest;

class JobLogTest : public ::testing::Test {
protected:
    FixedClock clock;
    CJobLog log{clock};
    std::string folder = NewFolder("log");
};

TEST_F(JobLogTest, LinesGoToTheDaysFileAndAreAppended)
{
    log.SetLogging(true, folder + "logs/day", "");
    log.AddLogLine("[Time]", "2024/03/05 9:07:02");
    log.AddLogLine("[Input]", "/docs/report.pdf");
    EXPECT_EQ(log.Text(), "[Time]: 2024/03/05 9:07:02\n[Input]: /docs/report.pdf\n");
    ASSERT_TRUE(log.FlushLog());
    EXPECT_TRUE(log.Text().empty());
    const std::string file = folder + "logs/day/2024_03_05.log";
    EXPECT_EQ(ReadFile(file), "[Time]: 2024/03/05 9:07:02\n[Input]: /docs/report.pdf\n");

    log.AddLogLine("[State]", "Completed");
    ASSERT_TRUE(log.FlushLog());
    EXPECT_EQ(Lines(ReadFile(file)).back(), "[State]: Completed");
    EXPECT_EQ(Lines(ReadFile(file)).size(), 3u);
}

TEST_F(JobLogTest, ARunIsFiledUnderTheDayItEnds)
{
    log.SetLogging(true, folder, "");
    clock.now = Utc(2024, 12, 31, 23, 59, 0);
    log.AddLogLine("[Time]", FormatCurrentTime(clock));
    clock.now = Utc(2025, 1, 1, 0, 1, 0);
    ASSERT_TRUE(log.FlushLog());
    EXPECT_FALSE(IsFile(folder + "2024_12_31.log"));
    EXPECT_EQ(ReadFile(folder + "2025_01_01.log"), "[Time]: 2024/12/31 23:59:00\n");
}

TEST_F(JobLogTest, LoggingOffWritesNothingAndForgetsTheLines)
{
    log.SetLogging(false, folder, "");
    log.AddLogLine("[Input]", "/a.pdf");
    EXPECT_FALSE(log.FlushLog());
    EXPECT_TRUE(log.Text().empty());
    EXPECT_FALSE(IsFile(folder + "2024_03_05.log"));

    log.SetLogging(true, folder, "");
    log.AddLogLine("[Input]", "/b.pdf");
    ASSERT_TRUE(log.FlushLog());
    EXPECT_EQ(ReadFile(folder + "2024_03_05.log"), "[Input]: /b.pdf\n");
}

TEST_F(JobLogTest, EmptyFolderMeansTheSettingsFolder)
{
    log.SetLogging(true, "", folder + "Settings.ini");
    EXPECT_EQ(log.LogFilePath(), folder + "2024_03_05.log");
    log.AddLogLine("[State]", "Failed");
    ASSERT_TRUE(log.FlushLog());
    EXPECT_TRUE(IsFile(folder + "2024_03_05.log"));

    CJobLog bare(clock);
    bare.SetLogging(true, "", "");
    const std::string path = bare.LogFilePath();
    EXPECT_EQ(path.front(), '/') << path;
    EXPECT_NE(path, "/2024_03_05.log");
}

TEST_F(JobLogTest, AFolderThatCannotBeMadeLosesTheLinesOnly)
{
    WriteFile(folder + "plain");
    log.SetLogging(true, folder + "plain/logs/", "");
    log.AddLogLine("[State]", "Completed");
    EXPECT_FALSE(log.FlushLog());
    EXPECT_TRUE(log.Text().empty());

    log.SetLogging(true, folder + std::string(260, 'f') + "/", "");
    log.AddLogLine("[State]", "Completed");
    EXPECT_FALSE(log.FlushLog());
    EXPECT_TRUE(log.Text().empty());
}

TEST_F(JobLogTest, LongLinesAreCutTo255Bytes)
{
    log.AddLogLine("[Input]", std::string(300, 'a'));
    log.AddLogLine("[Input]", std::string(245, 'b'));  // exactly 255 with the tag and the line end
    const std::vector<std::string> lines = Lines(log.Text());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size() + 1, 255u);
    EXPECT_EQ(lines[0], "[Input]: " + std::string(245, 'a'));
    EXPECT_EQ(lines[1], "[Input]: " + std::string(245, 'b'));
    // Never inside a UTF-8 character.
    CJobLog other(clock);
    other.AddLogLine("[Input]", std::string(244, 'c') + "\xc3\xa9\xc3\xa9");
    EXPECT_EQ(Lines(other.Text())[0], "[Input]: " + std::string(244, 'c'));
}

}  // namespace
