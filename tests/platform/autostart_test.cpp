// The autostart entry: where it goes, how its Exec line quotes the program,
// and that adding and removing work again and again.
#include "platform/core/autostart.h"
#include "tests/platform/scratch_home.h"
#include "tests/support/file_text.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

using testsupport::ReadFileText;

// Returns the first line that starts with Exec=, key included and line end removed, or an empty
// string if there is none.
std::string ExecLine(const std::string& entry)
{
    std::istringstream in(entry);
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 is a prefix test, so a line such as TryExec= does not match.
        if (line.rfind("Exec=", 0) == 0)
            return line;
    }
    return {};
}

TEST(Autostart, TheEntryLivesInTheConfigHome)
{
    EXPECT_EQ(platform::AutostartEntryPath(), scratch::Root() + "/home/.config/autostart/tessaline.desktop");
}

// Two escapings stack up: quoting turns " into \" and the entry's string rules then double that
// backslash, giving \\". A backslash therefore ends up as four, and % is doubled because it starts
// a field code.
TEST(Autostart, TheExecLineQuotesThePath)
{
    struct Case {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/opt/tessaline/tessaline", R"(Exec="/opt/tessaline/tessaline")"},
        {"/home/me/My Apps/tessaline", R"(Exec="/home/me/My Apps/tessaline")"},
        {"/a\"b/$HOME/`x`/t", R"(Exec="/a\\"b/\\$HOME/\\`x\\`/t")"},
        {"/a\\b/t", R"(Exec="/a\\\\b/t")"},
        {"/100%/t", R"(Exec="/100%%/t")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExecLine(platform::AutostartEntryText(c.program)), c.exec) << c.program;
    EXPECT_EQ(platform::AutostartEntryText(""), "");
    // A line break in the path would start a second Exec line, so the whole entry is refused.
    EXPECT_EQ(platform::AutostartEntryText("/a\nExec=/bin/evil"), "");
}

TEST(Autostart, AddAndRemoveAgainAndAgain)
{
    const std::string path = platform::AutostartEntryPath();
    // The second round starts from the state the first removal left.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(platform::WriteAutostartEntry("/opt/t/tessaline")) << round;
        const std::string entry = ReadFileText(path);
        EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
        // The line ends on both sides make this match a whole line.
        EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
        EXPECT_EQ(ExecLine(entry), "Exec=\"/opt/t/tessaline\"");
        EXPECT_TRUE(platform::RemoveAutostartEntry());
        struct stat info {};
        EXPECT_NE(stat(path.c_str(), &info), 0);
        EXPECT_TRUE(platform::RemoveAutostartEntry());  // nothing left to remove
    }
}

}  // namespace
