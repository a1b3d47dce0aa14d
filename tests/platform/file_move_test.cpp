// Moves that never replace: a taken name, a dangling link as the new name,
// a missing source and a missing target folder.
#include "platform/core/file_move.h"
#include "tests/platform/scratch_home.h"
#include "tests/support/file_text.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

using testsupport::ReadFileText;

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(FileMove, NeverReplacesAndReportsWhy)
{
    const std::string folder = scratch::Root() + "/moves/";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(symlink("nowhere", (folder + "link.pdf").c_str()), 0);
    struct Case {
        const char* to;
        int result;
    } cases[] = {
        {"taken.pdf", EEXIST},
        {"link.pdf", EEXIST},          // a link that points nowhere is still a name in use
        {"no/such/folder.pdf", ENOENT},
        {"free.pdf", 0},
    };
    for (const Case& c : cases) {
        Write(folder + "source.pdf", "source");
        Write(folder + "taken.pdf", "taken");
        EXPECT_EQ(platform::MoveWithoutReplacing(folder + "source.pdf", folder + c.to), c.result) << c.to;
        EXPECT_EQ(ReadFileText(folder + "taken.pdf"), "taken") << c.to;
        EXPECT_EQ(ReadFileText(folder + (c.result == 0 ? c.to : "source.pdf")), "source") << c.to;
    }
    EXPECT_EQ(access((folder + "source.pdf").c_str(), F_OK), -1);  // moved by the last case
    EXPECT_EQ(platform::MoveWithoutReplacing(folder + "source.pdf", folder + "other.pdf"), ENOENT);
}

}  // namespace
