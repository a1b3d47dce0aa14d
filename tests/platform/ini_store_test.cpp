/*
 * Exercises IniStore against real files: lenient reading, writing that edits lines in place, and
 * the cases where nothing can be written. Most tests put exact bytes on disk with Spit, act
 * through an IniStore on the same path and compare the whole file or single values. Section and
 * key names match without regard to case, and a missing key gives the caller's default. The
 * fixture gives each test its own folder below the scratch root, so no test sees another's
 * Settings.ini.
 */
#include "platform/core/ini_store.h"
#include "tests/platform/scratch_home.h"
#include "tests/support/file_text.h"

#include <climits>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using platform::IniStore;

namespace {

using testsupport::ReadFileText;

// Replaces the whole file. The temporary stream closes at the end of the statement, so the text is
// on disk before the next line reads it.
void Spit(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Provides the folder and the path of Settings.ini, but does not create the file; tests rely on it
// being absent at first.
class IniStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name keeps the folders apart within one process.
        folder = scratch::Root() + "/ini-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(folder.c_str(), 0700);
        path = folder + "/Settings.ini";
    }
    std::string folder;
    std::string path;
};

}  // namespace

TEST_F(IniStoreTest, MissingFileOrKeyGivesTheDefault)
{
    IniStore ini(path);
    EXPECT_EQ(ini.GetString("Settings", "pattern", "$F####"), "$F####");
    EXPECT_EQ(ini.GetInt("Settings", "width", 594), 594);
    // The file appears after the store was built and after it was first read, so the same object
    // has to notice the new contents.
    Spit(path, "[Settings]\nwidth=100\n[Other]\nheight=5\n");
    EXPECT_EQ(ini.GetInt("Settings", "height", 842), 842) << "a key of another section is not ours";
    EXPECT_EQ(ini.GetInt("Settings", "width", 594), 100);
}

// The byte order mark must be skipped, or the first section header would not be recognised. Blanks
// around key and value are dropped, and only the first '=' separates them.
TEST_F(IniStoreTest, ReadsAFileWrittenOnWindows)
{
    // CRLF, blanks around '=', other case in section and key, '=' inside the value.
    Spit(path,
         "\xEF\xBB\xBF[settings]\r\n"
         "  Pattern  =  $F_#### \r\n"
         "OUTPUT=C:\\Quillmar\\Tessaline\\\r\n"
         "sizetype=A4\r\n"
         "password=a=b\r\n"
         "empty=\r\n"
         "; comment=1\r\n"
         "counter=12abc\r\n"
         "last=tail");
    IniStore ini(path);
    EXPECT_EQ(ini.GetString("SETTINGS", "pattern", ""), "$F_####");
    EXPECT_EQ(ini.GetString("Settings", "output", ""), "C:\\Quillmar\\Tessaline\\");
    EXPECT_EQ(ini.GetString("Settings", "sizetype", ""), "A4");
    EXPECT_EQ(ini.GetString("Settings", "password", ""), "a=b");
    // A key that is present but empty gives the empty string, not the default.
    EXPECT_EQ(ini.GetString("Settings", "empty", "x"), "");
    EXPECT_EQ(ini.GetInt("Settings", "empty", 7), 7) << "an empty number is the default";
    // A line starting with ';' is a comment, so it cannot be found as a key.
    EXPECT_EQ(ini.GetInt("Settings", "; comment", 9), 9);
    EXPECT_EQ(ini.GetInt("Settings", "counter", 0), 12);
    // The last line counts even without a line end.
    EXPECT_EQ(ini.GetString("Settings", "last", ""), "tail");
}

// Reads an optional sign and the leading digits and stops at the first other character: 7x gives
// 7, and no digits at all give 0. Values beyond the range of int are clamped to its ends instead
// of wrapping.
TEST_F(IniStoreTest, NumbersReadLikeTheRuntimeConversion)
{
    struct Case { const char* text; int value; };
    const Case cases[] = {
        {"12", 12}, {"-4", -4}, {"+3", 3}, {"  8", 8}, {"abc", 0}, {"7x", 7},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN}, {"-", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ParseLeadingInt(c.text), c.value) << c.text;
}

TEST_F(IniStoreTest, WritesKeepOtherLinesAndTheFileLineEnds)
{
    const std::string original =
        "; written by hand\r\n"
        "[Other]\r\n"
        "width=1\r\n"
        "\r\n"
        "[Settings]\r\n"
        "Width = 10\r\n"
        "height=20\r\n"
        "\r\n"
        "[Tail]\r\n"
        "x=y\r\n";
    Spit(path, original);
    IniStore ini(path);
    // The existing line is replaced where it stands and keeps the file's spelling of the key, so
    // "Width = 10" becomes "Width=594". The width in [Other] stays at 1.
    ASSERT_TRUE(ini.WriteInt("settings", "WIDTH", 594));
    // A new key goes after the last filled line of its section, ahead of the blank line, and takes
    // the CRLF used in the file.
    ASSERT_TRUE(ini.WriteString("Settings", "pattern", "$F####"));
    EXPECT_EQ(ReadFileText(path),
              "; written by hand\r\n"
              "[Other]\r\n"
              "width=1\r\n"
              "\r\n"
              "[Settings]\r\n"
              "Width=594\r\n"
              "height=20\r\n"
              "pattern=$F####\r\n"
              "\r\n"
              "[Tail]\r\n"
              "x=y\r\n");
    EXPECT_EQ(ini.GetInt("Other", "width", 0), 1);
    EXPECT_EQ(ini.GetInt("Settings", "width", 0), 594);
}

TEST_F(IniStoreTest, FirstWriteCreatesTheFileAndNoTemporaryStays)
{
    IniStore ini(path);
    ASSERT_TRUE(ini.WriteString("Settings", "isSet", "1"));
    ASSERT_TRUE(ini.WriteString("Settings", "output", "/tmp/out/"));
    // Overwriting keeps the key's place, so isSet still comes before output.
    ASSERT_TRUE(ini.WriteString("Settings", "isSet", "0"));
    EXPECT_EQ(ReadFileText(path), "[Settings]\nisSet=0\noutput=/tmp/out/\n");
    // A line break in a value cannot smuggle in another key.
    ASSERT_TRUE(ini.WriteString("Settings", "pattern", "a\nexists=1"));
    // The line break is removed and the rest joined, so the text after it stays part of the value.
    EXPECT_EQ(ini.GetString("Settings", "pattern", ""), "aexists=1");
    EXPECT_EQ(ini.GetInt("Settings", "exists", 2), 2);

    int entries = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            entries += e->d_name[0] != '.' || std::string(e->d_name).size() > 2;
        closedir(d);
    }
    EXPECT_EQ(entries, 1) << "only Settings.ini is left in the folder";
}

// A repeated section is ignored for reading and writing alike: b=3 in the second one is not found,
// and writing b adds a line to the first.
TEST_F(IniStoreTest, OnlyTheFirstMatchingSectionCounts)
{
    Spit(path, "[Settings]\na=1\n[Other]\n[SETTINGS]\na=2\nb=3\n");
    IniStore ini(path);
    EXPECT_EQ(ini.GetInt("Settings", "a", 0), 1);
    EXPECT_EQ(ini.GetInt("Settings", "b", 0), 0);
    ASSERT_TRUE(ini.WriteInt("Settings", "b", 4));
    EXPECT_EQ(ReadFileText(path), "[Settings]\na=1\nb=4\n[Other]\n[SETTINGS]\na=2\nb=3\n");
    EXPECT_EQ(ini.GetInt("Settings", "b", 0), 4);
}

// The unfinished last line is ended first; otherwise the new header would be glued to it as
// k=v[Settings].
TEST_F(IniStoreTest, AppendsAMissingSectionAfterALastLineWithoutEnd)
{
    Spit(path, "[Other]\nk=v");
    IniStore ini(path);
    ASSERT_TRUE(ini.WriteInt("Settings", "after", 6));
    EXPECT_EQ(ReadFileText(path), "[Other]\nk=v\n[Settings]\nafter=6\n");
}

TEST_F(IniStoreTest, AWriteThatCannotHappenLeavesNothingBehind)
{
    // A folder below a regular file can never be created or written, even as root.
    Spit(path, "[Settings]\n");
    IniStore ini(path + "/Settings.ini");
    EXPECT_FALSE(ini.WriteString("Settings", "a", "b"));
    // The refused value must not linger in the store either, so reading gives the default.
    EXPECT_EQ(ini.GetString("Settings", "a", "none"), "none");
}

// Replacing the link itself with a new file would leave real.ini at log=0, so the write has to
// reach the link's target.
TEST_F(IniStoreTest, WritesThroughASymbolicLink)
{
    const std::string real = folder + "/real.ini";
    Spit(real, "[Settings]\nlog=0\n");
    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    IniStore ini(path);
    ASSERT_TRUE(ini.WriteInt("Settings", "log", 1));
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report a regular file.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFileText(real), "[Settings]\nlog=1\n");
}
